// The floor the monitor window is measured against: the least a Qt Widgets
// program does to show a serial line's frames. One window of 40 read-only edit
// boxes; the device named on the command line is opened at once and read raw;
// every valid frame gives every box a new text. Not a test.
//
// Run: rxp4417-floor-window DEVICE

#include "FrameAssembler.h"

#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <cstdio>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int BoxCount = 40;

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DEVICE\n", argv[0]);
        return 2;
    }
    const int port = ::open(argv[1], O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios line{};
    if (port < 0 || ::tcgetattr(port, &line) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    ::cfmakeraw(&line);
    ::tcsetattr(port, TCSANOW, &line);

    QWidget window;
    window.setWindowTitle(QStringLiteral("40 edit boxes"));
    window.resize(838, 607);
    std::array<QLineEdit*, BoxCount> boxes{};
    for (int i = 0; i < BoxCount; ++i) {
        boxes[static_cast<std::size_t>(i)] = new QLineEdit(&window);
        boxes[static_cast<std::size_t>(i)]->setReadOnly(true);
        boxes[static_cast<std::size_t>(i)]->setGeometry(16 + (i % 4) * 200, 16 + (i / 4) * 56, 185,
                                                        21);
    }
    long frames = 0;
    TFrameAssembler assembler([&](const std::uint8_t* Frame) {
        ++frames;
        for (int i = 0; i < BoxCount; ++i) {
            boxes[static_cast<std::size_t>(i)]->setText(
                QString::number(frames * 1000 + Frame[1 + i]));
        }
    });
    QSocketNotifier notifier(port, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        std::uint8_t buffer[4096];
        const ssize_t count = ::read(port, buffer, sizeof buffer);
        if (count > 0) {
            assembler.ProcessBytes(buffer, static_cast<std::size_t>(count));
        }
    });
    window.show();
    const int result = application.exec();
    ::close(port);
    return result;
}
