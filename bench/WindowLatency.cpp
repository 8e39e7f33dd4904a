// Measures the monitor window over a real pseudo-terminal:
//  - the time from the last byte of a frame written to the master until the
//    window's items hold that frame's texts (p50, p99, p99.9, max over many frames);
//  - the process's CPU time and wake-ups with the port open and no data for 10 s.
// Runs on the offscreen platform; not a test.

#include "Application.h"
#include "Button.h"
#include "MainForm.h"
#include "MessageBox.h"
#include "SettingsPath.h"
#include "StatusFields.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct TUsage {
    double CpuSeconds;
    long Wakeups; // voluntary context switches: each is one sleep ended by an event
};

TUsage Usage() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& Time) {
        return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw};
}

std::vector<std::uint8_t> FrameNumbered(int Number) {
    TStatusFields fields;
    fields.Seconds = static_cast<std::uint8_t>(Number % 60);
    const std::string digits = std::to_string(Number % 10000000);
    fields.BalanceLength = static_cast<std::uint8_t>(digits.size());
    std::copy(digits.begin(), digits.end(), fields.BalanceText.begin());
    const auto frame = fields.ToFrame();
    return {frame.begin(), frame.end()};
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    QTemporaryDir workDir;
    const TSettingsPath path = SettingsPathFor(workDir.path(), QStringLiteral("rxp4417-monitor"));
    ConfigDir = path.ConfigDir;
    ConfigFileName = path.ConfigFileName;

    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    const QString port = QString::fromLocal8Bit(name);

    TApplication application(argc, argv);
    SetMessageBoxPresenter([](const TMessageBoxRequest& Request) {
        std::fprintf(stderr, "box: %s\n", Request.Text.toStdString().c_str());
    });
    TForm1 form([port] { return QStringList{port}; });
    application.CreateForm(form);
    form.show();
    form.btnConnectClick(form.btnConnect);

    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const auto frame = FrameNumbered(i);
        const QString expected = QString::number(i % 10000000);
        if (::write(master, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
            std::perror("write");
            return 1;
        }
        const auto written = Clock::now();
        while (form.edBalance->text() != expected) {
            application.processEvents(QEventLoop::WaitForMoreEvents);
        }
        latencies.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - written).count());
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double Fraction) {
        return latencies[std::min(
            latencies.size() - 1,
            static_cast<std::size_t>(Fraction * static_cast<double>(latencies.size())))];
    };
    std::printf("frames=%d latency_ms p50=%.3f p99=%.3f p99.9=%.3f max=%.3f\n", frames, at(0.50),
                at(0.99), at(0.999), latencies.back());

    const TUsage before = Usage();
    QTimer::singleShot(idleSeconds * 1000, &application, &QCoreApplication::quit);
    application.exec();
    const TUsage after = Usage();
    std::printf("idle_s=%d cpu_s=%.4f wakeups=%ld (the 1 s timer alone gives %d)\n", idleSeconds,
                after.CpuSeconds - before.CpuSeconds, after.Wakeups - before.Wakeups, idleSeconds);

    form.btnConnectClick(form.btnConnect);
    ::close(master);
    ::close(slave);
    return 0;
}
