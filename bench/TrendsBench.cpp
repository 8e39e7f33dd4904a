// Measures rxp4417-trends on a day at the line rate, two million frames: the capture is made
// with the simulator, then read into the window as the program does:
//  - open and show all: from opening the capture to the window painted with the whole day;
//  - zoom and pan: each step (a wheel notch, a drag of 100 pixels, a rubber band) from the
//    mouse event to the window painted again (p50 and max); the same for the crosshair
//    following the pointer;
//  - memory: the process's peak resident size with the day shown, and the store's own share.
// Runs on the offscreen platform; pin it to one core (taskset -c 2 ...). Not a test.
// Run: rxp4417-trends-bench [FRAMES]

#include "Application.h"
#include "TrendStore.h"
#include "TrendsRecording.h"
#include "TrendsView.h"
#include "TrendsWindow.h"

#include <QChartView>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration Duration) {
    return std::chrono::duration<double, std::milli>(Duration).count();
}

// "VmHWM" or "VmRSS" of this process, in MB.
double MemoryMb(const char* Key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(Key, 0) == 0) {
            return std::atof(line.c_str() + std::string(Key).size() + 1) / 1024;
        }
    }
    return 0;
}

void Paint(QWidget& Window) {
    QCoreApplication::processEvents();
    Window.repaint();
}

struct TSteps {
    std::vector<double> Ms;

    double Median() {
        std::sort(Ms.begin(), Ms.end());
        return Ms[Ms.size() / 2];
    }
    double Max() const { return *std::max_element(Ms.begin(), Ms.end()); }
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const long frames = argc > 1 ? std::atol(argv[1]) : 2000000;
    const QTemporaryDir dir;
    // The window's recent files and size stay the bench's own: set before the application
    // object, which may take the configuration folder as it starts.
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    TApplication application(argc, argv);

    const std::string capture = dir.filePath(QStringLiteral("day.capture")).toStdString();
    const std::string make = std::string(RXP4417_SIM) + " --output '" + capture +
                             "' --timed --interval 42 --seed 1 --count " + std::to_string(frames) +
                             " 2>/dev/null";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "the simulator could not make the capture\n");
        return 1;
    }
    const double baseMb = MemoryMb("VmRSS");

    // As the window opens a file it is given.
    const auto opened = Clock::now();
    TTrendsWindow window;
    window.resize(1600, 1000);
    window.OpenFile(QString::fromStdString(capture));
    const TTrendStore& store = window.Recording().Store();
    const auto read = Clock::now();
    window.show();
    Paint(window);
    const auto shown = Clock::now();

    // The zone chart, where the mouse acts.
    QWidget* plot = window.View().findChildren<QChartView*>().at(1)->viewport();
    const QPointF middle(window.View().PlotLeft() + window.View().PlotWidth() / 2.0,
                         plot->height() / 2.0);
    TSteps zoom;
    TSteps pan;
    TSteps band;
    TSteps hover;
    const auto step = [&](TSteps& Steps, QEvent&& Event) {
        const auto start = Clock::now();
        QCoreApplication::sendEvent(plot, &Event);
        Paint(window);
        Steps.Ms.push_back(Milliseconds(Clock::now() - start));
    };
    const auto wheel = [&](int Notches) {
        return QWheelEvent(middle, plot->mapToGlobal(middle), {}, {0, 120 * Notches}, Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
    };
    const auto mouse = [&](QEvent::Type Type, QPointF At, Qt::MouseButton Button) {
        return QMouseEvent(Type, At, plot->mapToGlobal(At), Button,
                           Type == QEvent::MouseButtonRelease ? Qt::NoButton : Button,
                           Qt::NoModifier);
    };
    // In from the whole day to about a minute, panning on the way, and out again.
    for (int i = 0; i < 36; ++i) {
        step(zoom, wheel(1));
        if (i % 6 == 5) {
            step(pan, mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton));
            for (int move = 1; move <= 5; ++move) {
                step(pan,
                     mouse(QEvent::MouseMove, middle + QPointF(100 * move, 0), Qt::LeftButton));
            }
            step(pan, mouse(QEvent::MouseButtonRelease, middle + QPointF(500, 0), Qt::LeftButton));
        }
    }
    for (int i = 0; i < 36; ++i) {
        step(zoom, wheel(-1));
    }
    window.WholeRange().trigger();
    // The crosshair and its texts following the pointer across the whole day.
    for (int x = 0; x < 400; x += 8) {
        step(hover, mouse(QEvent::MouseMove, middle + QPointF(x - 200, 0), Qt::NoButton));
    }
    step(band, mouse(QEvent::MouseButtonPress, middle, Qt::RightButton));
    step(band, mouse(QEvent::MouseButtonRelease, middle + QPointF(40, 0), Qt::RightButton));

    std::printf("%ld frames, %.0f MB capture\n", static_cast<long>(store.Size()),
                static_cast<double>(frames) * 92 / 1e6);
    std::printf("| What | Target | Measured |\n|---|---|---|\n");
    std::printf("| Open and show all (read %.2f s, show %.3f s) | <= 2 s | %.2f s |\n",
                Milliseconds(read - opened) / 1000, Milliseconds(shown - read) / 1000,
                Milliseconds(shown - opened) / 1000);
    std::printf("| Zoom by the wheel, %zu steps: p50 / max | <= 30 ms | %.1f / %.1f ms |\n",
                zoom.Ms.size(), zoom.Median(), zoom.Max());
    std::printf("| Pan by dragging, %zu steps: p50 / max | <= 30 ms | %.1f / %.1f ms |\n",
                pan.Ms.size(), pan.Median(), pan.Max());
    std::printf("| Rubber band, press and release: max | <= 30 ms | %.1f ms |\n", band.Max());
    std::printf("| Crosshair and its texts, %zu pointer moves: p50 / max | | %.1f / %.1f ms |\n",
                hover.Ms.size(), hover.Median(), hover.Max());
    std::printf("| Peak memory with the day shown (before reading: %.0f MB) | <= 100 MB "
                "| %.0f MB |\n",
                baseMb, MemoryMb("VmHWM"));
    std::printf("| The frames' store | | %.1f MB (%.1f bytes a frame) |\n",
                static_cast<double>(store.MemoryBytes()) / 1e6,
                static_cast<double>(store.MemoryBytes()) / static_cast<double>(store.Size()));
    return 0;
}
