#pragma once

#include <string>
#include <vector>

// The options that Qt's QApplication takes from the command line for itself (-style Fusion,
// -platform offscreen, -reverse, -display :1 ...), in the forms it takes them, so that a
// program with a window can read its own options before Qt starts (--help and --version
// answer without a display) and still hand Qt what is Qt's.
//
// Qt 6.4 takes them in several passes over the arguments, each of which removes what it knows,
// one dash of "--name" ignored: the platform's (-platform, -qwindowtitle ...; a value taken
// even when none follows), then the X11 platform's own (-display, -name ...), then the QML
// debugger's, then QGuiApplication's (-plugin, -reverse, -session, -style), then
// QApplication's (-stylesheet, -widgetcount). Each pass sees what the earlier ones left, and
// Qt stops at no "--": so "-style -platform xcb" leaves "-style" behind (the platform's pass
// came first), and "-session -style x" leaves "x" (-session took "-style"). The X11 options
// are counted Qt's on every platform: elsewhere Qt leaves them, and the program ignores what
// Qt leaves of its own.
class TQtOptions {
public:
    // Arguments (the program's name first) without what QApplication takes of them, in order.
    static std::vector<std::string> Without(std::vector<std::string> Arguments);

    // Qt's options, for the help: lines of at most 80 columns.
    static const char* const Help;
};
