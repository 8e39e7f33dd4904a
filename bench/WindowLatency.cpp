// Measures the monitor window over a real pseudo-terminal:
//  - the time from the last byte of a frame written to the master until the window has
//    painted that frame's texts and handed them to the screen (p50, p99, p99.9, max over
//    many frames, and how many took longer than 5 ms);
//  - the process's CPU time and wake-ups with the port open and no data for a while.
// The frames are a scenario's (bench/*.jsonl), made by the simulator, written one at a
// time at a steady cadence, so that the window's idle work between frames happens as
// it does on the line. Runs on the offscreen platform unless QT_QPA_PLATFORM names
// another (xcb, with DISPLAY, for an X server); not a test.
//
// Usage: rxp4417-window-latency SCENARIO [FRAMES [IDLE_SECONDS [INTERVAL_MS]]]
//   (20000 frames, 10 s idle, a frame every 3 ms)

#include "Application.h"
#include "Button.h"
#include "ComPort.h"
#include "MainForm.h"
#include "MessageBox.h"
#include "SettingsPath.h"

#include <QByteArray>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double LateMs = 5.0;
constexpr int WorstShown = 10;

struct TUsage {
    double CpuSeconds;
    long Wakeups;     // voluntary context switches: each is one sleep ended by an event
    long Preemptions; // involuntary ones: the core was given to another program
    long PageFaults;  // minor faults: memory touched for the first time, or again after
                      // the allocator gave it back
};

// Nanoseconds this thread has waited to run, ready but with the core busy with others
// (after a wake-up, too, which counts as no preemption).
long long RunQueueWaitNs() {
    long long running = 0;
    long long waiting = 0;
    if (std::FILE* stat = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(stat, "%lld %lld", &running, &waiting) != 2) {
            waiting = 0;
        }
        std::fclose(stat);
    }
    return waiting;
}

TUsage Usage() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& Time) {
        return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw,
            usage.ru_minflt};
}

// One frame's time to the screen, and what happened to the program meanwhile.
struct TFrameTime {
    double Ms;
    int Frame;
    long Preemptions;
    long PageFaults;
    double WaitedMs;
    // Until the window was handed the frame's bytes (the line's delivery), and until it had
    // written the frame's texts.
    double DeliveredMs;
    double DecodedMs;

    bool operator>(const TFrameTime& Other) const { return Ms > Other.Ms; }
};

// The window, telling when it has painted and flushed what it had to: each such pass
// is one update request handled, after the frames counted at its start were decoded.
class TTimedForm : public TForm1 {
public:
    using TForm1::TForm1;

    std::uint64_t PaintedAfter = 0;
    Clock::time_point PaintedAt;

protected:
    bool event(QEvent* Event) override {
        if (Event->type() != QEvent::UpdateRequest) {
            return TForm1::event(Event);
        }
        const std::uint64_t decoded = Assembler().PacketCount();
        const bool handled = TForm1::event(Event);
        PaintedAt = Clock::now();
        PaintedAfter = decoded;
        return handled;
    }
};

// Count frames of Scenario (looped), as the simulator makes them.
QByteArray ScenarioFrames(const QString& Scenario, int Count, const QString& Folder) {
    const QString output = Folder + QStringLiteral("/frames.bin");
    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QStringLiteral(RXP4417_SIM),
                    {QStringLiteral("--scenario"), Scenario, QStringLiteral("--loop"),
                     QStringLiteral("--count"), QString::number(Count), QStringLiteral("--output"),
                     output, QStringLiteral("--seed"), QStringLiteral("1")});
    if (!simulator.waitForFinished(60'000) || simulator.exitCode() != 0) {
        return {};
    }
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until Until, or past it while the window is still showing a frame,
// then handles the events still waiting.
void RunUntil(QApplication& Application, Clock::time_point Until) {
    for (Clock::time_point now = Clock::now(); now < Until; now = Clock::now()) {
        QEventLoop loop;
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(Until - now),
                           Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Application.processEvents();
}

double At(const std::vector<double>& Sorted, double Fraction) {
    return Sorted[std::min(Sorted.size() - 1, static_cast<std::size_t>(
                                                  Fraction * static_cast<double>(Sorted.size())))];
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SCENARIO [FRAMES [IDLE_SECONDS [INTERVAL_MS]]]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QString scenario = QString::fromLocal8Bit(argv[1]);
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20'000;
    const int idleSeconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    const auto interval =
        std::chrono::microseconds(argc > 4 ? std::max(1, std::atoi(argv[4])) * 1000 : 3000);

    QTemporaryDir workDir;
    const QByteArray stream = ScenarioFrames(scenario, frames, workDir.path());
    constexpr int frameSize = TFrameAssembler::FRAME_SIZE;
    if (stream.size() != static_cast<qsizetype>(frames) * frameSize) {
        std::fprintf(stderr, "%s: the simulator made no %d frames of %s\n", argv[0], frames,
                     argv[1]);
        return 1;
    }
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
    TTimedForm form([port] { return QStringList{port}; });
    application.CreateForm(form);
    form.show();
    form.btnConnectClick(form.btnConnect);
    // When the window is handed bytes, and when it has written their frame's texts.
    Clock::time_point delivered;
    Clock::time_point decoded;
    form.FComPort->OnRxChar = [&form, &delivered, &decoded](QObject* Sender, int Count) {
        delivered = Clock::now();
        form.ComPortRxChar(Sender, Count);
        decoded = Clock::now();
    };
    RunUntil(application, Clock::now() + std::chrono::milliseconds(500));

    std::vector<TFrameTime> latencies;
    latencies.reserve(static_cast<std::size_t>(frames));
    const std::uint64_t before = form.Assembler().PacketCount();
    Clock::time_point next = Clock::now();
    for (int i = 0; i < frames; ++i) {
        RunUntil(application, next);
        const char* frame = stream.constData() + static_cast<qsizetype>(i) * frameSize;
        if (::write(master, frame, frameSize) != frameSize) {
            std::perror("write");
            return 1;
        }
        const TUsage usage = Usage();
        const long long waited = RunQueueWaitNs();
        const auto written = Clock::now();
        const std::uint64_t expected = before + static_cast<std::uint64_t>(i) + 1;
        while (form.PaintedAfter < expected) {
            application.processEvents(QEventLoop::WaitForMoreEvents);
        }
        const TUsage shown = Usage();
        const double waitedMs = static_cast<double>(RunQueueWaitNs() - waited) / 1e6;
        const auto ms = [&](Clock::time_point At) {
            return std::chrono::duration<double, std::milli>(At - written).count();
        };
        latencies.push_back({ms(form.PaintedAt), i, shown.Preemptions - usage.Preemptions,
                             shown.PageFaults - usage.PageFaults, waitedMs, ms(delivered),
                             ms(decoded)});
        next = std::max(next + interval, form.PaintedAt);
    }
    std::vector<double> sorted;
    for (const TFrameTime& latency : latencies) {
        sorted.push_back(latency.Ms);
    }
    std::sort(sorted.begin(), sorted.end());
    const auto late = std::count_if(sorted.begin(), sorted.end(),
                                    [](double Latency) { return Latency > LateMs; });
    // The same without the time the window waited for its core while other programs had it:
    // what the window itself takes, however busy the machine.
    double ownMax = 0;
    for (const TFrameTime& latency : latencies) {
        ownMax = std::max(ownMax, latency.Ms - latency.WaitedMs);
    }
    std::printf("frames=%d latency_ms p50=%.3f p99=%.3f p99.9=%.3f max=%.3f over_5ms=%ld "
                "own_max=%.3f\n",
                frames, At(sorted, 0.50), At(sorted, 0.99), At(sorted, 0.999), sorted.back(),
                static_cast<long>(late), ownMax);
    std::sort(latencies.begin(), latencies.end(), std::greater<>());
    std::printf("slowest frames (ms@frame: ms until delivered and decoded; ms waited for the "
                "core, preemptions, page faults):");
    for (int i = 0; i < std::min<int>(WorstShown, frames); ++i) {
        const TFrameTime& slow = latencies[static_cast<std::size_t>(i)];
        std::printf(" %.2f@%d(%.2f,%.2f;%.2f,%ld,%ld)", slow.Ms, slow.Frame, slow.DeliveredMs,
                    slow.DecodedMs, slow.WaitedMs, slow.Preemptions, slow.PageFaults);
    }
    std::printf("\n");

    const TUsage idleBefore = Usage();
    RunUntil(application, Clock::now() + std::chrono::seconds(idleSeconds));
    const TUsage idleAfter = Usage();
    std::printf("idle_s=%d cpu_s=%.4f wakeups=%ld (the 1 s timer alone gives %d)\n", idleSeconds,
                idleAfter.CpuSeconds - idleBefore.CpuSeconds,
                idleAfter.Wakeups - idleBefore.Wakeups, idleSeconds);

    form.btnConnectClick(form.btnConnect);
    ::close(master);
    ::close(slave);
    return 0;
}
