// Unplugs the monitor's device again and again. The window (offscreen) connects to a simulated
// panel under a link name, as /dev/serial/by-id names an adapter; the panel goes away as an
// unplugged adapter does (its pseudo-terminal closes, its link is removed); the box that says so
// is dismissed with its OK button; the panel comes back under the same link name and the window
// connects again. Each cycle must show exactly one box, the descriptors and threads must be what
// they were, the memory must stay flat, and afterwards the window must be idle. Prints a table
// every tenth cycle and the checks; exits 1 when one fails. Not a test: scripts/unplug.sh runs it.
//
// Usage: rxp4417-unplug [CYCLES] [SIMULATOR]

#include "Application.h"
#include "Button.h"
#include "MainForm.h"
#include "SettingsPath.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int WaitMs = 10'000;
// A second box, if there were one, would come soon after the first.
constexpr int QuietAfterBoxMs = 300;
constexpr int IdleSeconds = 5;
// Memory may settle in the first third of the cycles; after it, growth beyond this is a leak.
constexpr long RssSlackKb = 512;

// Counts the message boxes as they are shown and dismisses each with its OK button.
class TBoxDismisser : public QObject {
public:
    int Shown = 0;
    QString FirstText;
    QString LastText;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        auto* box = qobject_cast<QMessageBox*>(Watched);
        if (box != nullptr && Event->type() == QEvent::Show) {
            if (++Shown == 1) {
                FirstText = box->text();
            }
            LastText = box->text();
            QTimer::singleShot(20, box, [box] {
                if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                    ok->click();
                }
            });
        }
        return false;
    }
};

struct TSample {
    int Cycle;
    int Boxes;
    int Descriptors;
    int Threads;
    long RssKb;
};

int EntriesIn(const char* Folder) {
    return static_cast<int>(QDir(QString::fromLatin1(Folder))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                                .size());
}

long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The offscreen platform says for every box that it cannot size windows by hint; nothing else
// is left out.
QtMessageHandler StandardMessages = nullptr;

void QuietOffscreenNotes(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    if (StandardMessages != nullptr && !Text.contains(QLatin1String("propagateSizeHints"))) {
        StandardMessages(Type, Context, Text);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const QString simulator = QString::fromLocal8Bit(argc > 2 ? argv[2] : RXP4417_SIM);

    StandardMessages = qInstallMessageHandler(QuietOffscreenNotes);
    TApplication application(argc, argv);
    QTemporaryDir workDir;
    const TSettingsPath path = SettingsPathFor(workDir.path(), QStringLiteral("rxp4417-monitor"));
    ConfigDir = path.ConfigDir;
    ConfigFileName = path.ConfigFileName;
    const QString link = workDir.filePath(QStringLiteral("rxp4417-panel"));

    TBoxDismisser boxes;
    application.installEventFilter(&boxes);
    TForm1 form([link] { return QStringList{link}; });
    application.CreateForm(form);
    form.show();

    std::vector<TSample> samples;
    std::vector<std::string> failures;
    const auto fail = [&](int Cycle, const std::string& What) {
        failures.push_back("cycle " + std::to_string(Cycle) + ": " + What);
    };
    for (int cycle = 1; cycle <= cycles && failures.size() < 5; ++cycle) {
        QProcess panel;
        panel.start(simulator,
                    {QStringLiteral("--link"), link, QStringLiteral("--interval"),
                     QStringLiteral("50"), QStringLiteral("--seed"), QString::number(cycle)});
        if (!panel.waitForReadyRead(WaitMs)) {
            fail(cycle, "the simulator did not start");
            break;
        }
        form.cbPort->setCurrentIndex(form.cbPort->findText(link));
        const int boxesBefore = boxes.Shown;
        form.btnConnect->click();
        if (form.btnConnect->Tag != 1 || boxes.Shown != boxesBefore) {
            fail(cycle, "no connection: " + boxes.LastText.toStdString());
            continue;
        }
        const std::int64_t frames = form.Assembler().ValidCount();
        if (!QTest::qWaitFor([&] { return form.Assembler().ValidCount() > frames; }, WaitMs)) {
            fail(cycle, "no frame arrived");
        }

        panel.terminate(); // the adapter is pulled: its terminal closes and its link goes
        panel.waitForFinished(WaitMs);
        if (!QTest::qWaitFor([&] { return boxes.Shown > boxesBefore && form.btnConnect->Tag == 0; },
                             WaitMs)) {
            fail(cycle, "the lost device was not reported");
        }
        QTest::qWait(QuietAfterBoxMs);
        if (boxes.Shown != boxesBefore + 1) {
            fail(cycle, std::to_string(boxes.Shown - boxesBefore) + " boxes");
        }
        // Qt's pool threads (the style blends its pictures on them) end only after half a
        // minute without work, and take descriptors of their own with them: ended here, every
        // sample counts what the window itself holds, however long a cycle took.
        QThreadPool::globalInstance()->waitForDone();
        samples.push_back({cycle, boxes.Shown, EntriesIn("/proc/self/fd"),
                           EntriesIn("/proc/self/task"), RssKb()});
    }

    const double cpuBefore = CpuSeconds();
    QTest::qWait(IdleSeconds * 1000);
    const double idleCpu = CpuSeconds() - cpuBefore;

    std::printf("%6s %6s %12s %8s %10s\n", "cycle", "boxes", "descriptors", "threads", "memory kB");
    for (const TSample& sample : samples) {
        if (sample.Cycle != 1 && sample.Cycle % 10 != 0 && &sample != &samples.back()) {
            continue;
        }
        std::printf("%6d %6d %12d %8d %10ld\n", sample.Cycle, sample.Boxes, sample.Descriptors,
                    sample.Threads, sample.RssKb);
    }
    std::printf("\nthe box: %s\nidle for %d s after the last cycle: %.4f s of CPU\n\n",
                boxes.FirstText.toStdString().c_str(), IdleSeconds, idleCpu);

    // Each cycle ends as the first did: disconnected, the simulator gone. What a cycle leaves
    // behind shows as growth from the first cycle to the last; fewer is no leak.
    const auto noGrowth = [&](const char* What, int TSample::*Figure) {
        if (samples.size() >= 2 && samples.back().*Figure > samples.front().*Figure) {
            failures.push_back(std::string(What) + " grew from " +
                               std::to_string(samples.front().*Figure) + " to " +
                               std::to_string(samples.back().*Figure));
        }
    };
    noGrowth("descriptors", &TSample::Descriptors);
    noGrowth("threads", &TSample::Threads);
    if (samples.size() >= 3) {
        const TSample& settled = samples[samples.size() / 3];
        if (samples.back().RssKb - settled.RssKb > RssSlackKb) {
            failures.push_back("memory grew " +
                               std::to_string(samples.back().RssKb - settled.RssKb) +
                               " kB from cycle " + std::to_string(settled.Cycle));
        }
    }
    if (idleCpu > 0.01 * IdleSeconds) {
        failures.push_back("not idle afterwards");
    }
    std::printf("%s one box a cycle, no descriptor or thread leaked, memory flat, idle after\n",
                failures.empty() ? "ok  " : "FAIL");
    for (const std::string& failure : failures) {
        std::printf("  %s\n", failure.c_str());
    }
    return failures.empty() ? 0 : 1;
}
