// Qt's own options as the monitor sets them aside, against what QApplication itself takes of
// the same command lines, on the X11 platform (an Xvfb of the test's own), where it takes most.

#include "QtOptions.h"
#include "LiveProgram.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using TArguments = std::vector<std::string>;

// Stands for the test's X display in the rows.
const std::string TheDisplay = "DISPLAY";

struct TCase {
    const char* Name;
    TArguments Arguments; // after the program's name
    TArguments Left;      // what Qt leaves of them
};

const TCase Cases[] = {
    {.Name = "each form of an option, with its value",
     .Arguments = {"-style", "Fusion", "--style=Fusion", "-style=Windows", "--style", "Fusion",
                   "--platform", "xcb", "-reverse", "--reverse", "/tmp/panel"},
     .Left = {"/tmp/panel"}},
    {.Name = "the program's own options among Qt's",
     .Arguments = {"--record", "a.capture", "-stylesheet", "/dev/null", "--no-notify",
                   "-stylesheet=/dev/null", "-widgetcount", "-h"},
     .Left = {"--record", "a.capture", "--no-notify", "-h"}},
    {.Name = "the window's place, title and icon, also by X11's names",
     .Arguments = {"-qwindowgeometry", "640x480+0+0", "-qwindowtitle", "Panel", "-qwindowicon",
                   "panel.png", "-geometry", "640x480", "-title", "Panel", "-icon", "panel.png"},
     .Left = {}},
    {.Name = "X11's own",
     .Arguments = {"-display", TheDisplay, "-name", "panel", "-visual", "0x21", "-nograb",
                   "-dograb"},
     .Left = {}},
    {.Name = "plugins and themes",
     .Arguments = {"-platformpluginpath", "/nonexistent", "-platformtheme", "none", "-plugin",
                   "none", "-session", "1234_5"},
     .Left = {}},
    {.Name = "the QML debugger's",
     .Arguments = {"-qmljsdebugger=port:3768", "--qmljsdebugger", "port:3769", "x"},
     .Left = {"x"}},
    {.Name = "what Qt ignores, and its testability library",
     .Arguments = {"-qdevel", "-qdebug", "-testability"},
     .Left = {}},
    {.Name = "empty values attached",
     .Arguments = {"-style=", "-stylesheet=", "-qmljsdebugger=", "x"},
     .Left = {"x"}},
    {.Name = "values that look like options",
     .Arguments = {"-style", "-reverse", "-plugin", "-x"},
     .Left = {}},
    {.Name = "the platform's pass comes first",
     .Arguments = {"-style", "-platform", "xcb"},
     .Left = {"-style"}},
    {.Name = "a value taken by an option of the same pass",
     .Arguments = {"-session", "-style", "x"},
     .Left = {"x"}},
    {.Name = "the debugger's pass before QGuiApplication's",
     .Arguments = {"-session", "-qmljsdebugger", "x"},
     .Left = {"-session"}},
    {.Name = "X11's pass before the debugger's",
     .Arguments = {"-qmljsdebugger", "-name", "x"},
     .Left = {"-qmljsdebugger"}},
    {.Name = "alone at the end: a platform option goes, the others stay",
     .Arguments = {"p", "-style", "-session", "-name", "-qwindowtitle"},
     .Left = {"p", "-name"}},
    {.Name = "no end of the options for Qt",
     .Arguments = {"--", "-reverse", "--record"},
     .Left = {"--", "--record"}},
    {.Name = "what older Qts or other systems took, which this Qt leaves",
     .Arguments = {"-sync", "-fn", "x", "-bg", "x", "-graphicssystem", "x", "-nativeui", "-psn_1",
                   "-im", "x", "-inputstyle", "x"},
     .Left = {"-sync", "-fn", "x", "-bg", "x", "-graphicssystem", "x", "-nativeui", "-psn_1", "-im",
              "x", "-inputstyle", "x"}},
    {.Name = "near misses",
     .Arguments = {"-reversex", "-stylex=3", "---reverse", "-rev", "-Style", "Fusion",
                   "-foo-style=x", "-reverse=", "-", "x-style=y"},
     .Left = {"-reversex", "-stylex=3", "---reverse", "-rev", "-Style", "Fusion", "-foo-style=x",
              "-reverse=", "-", "x-style=y"}},
};

TEST(QtOptions, AreSetAsideAsQtTakesThem) {
    for (const TCase& row : Cases) {
        SCOPED_TRACE(row.Name);
        TArguments arguments = {"rxp4417-monitor"};
        arguments.insert(arguments.end(), row.Arguments.begin(), row.Arguments.end());
        const TArguments left = TQtOptions::Without(arguments);
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left.front(), "rxp4417-monitor");
        EXPECT_EQ(TArguments(left.begin() + 1, left.end()), row.Left);
    }
}

// The rows above are what this machine's Qt does: QApplication, on a display of the test's
// own, takes the same.
TEST(QtOptions, AreWhatThisQtTakes) {
    const TVirtualDisplay screen;
    ASSERT_EQ(screen.Problem(), QString());
    const QString display = screen.Name();
    const QProcessEnvironment environment = screen.Environment();
    for (const TCase& row : Cases) {
        SCOPED_TRACE(row.Name);
        QStringList arguments;
        for (const std::string& argument : row.Arguments) {
            arguments << (argument == TheDisplay ? display : QString::fromStdString(argument));
        }
        const TLiveProgram::TEnd end = TLiveProgram::Run(QStringLiteral(RXP4417_QT_LEFTOVERS),
                                                         arguments, {.Environment = environment});
        ASSERT_EQ(end.Exit, 0) << end.Errors;
        std::string expected;
        for (const std::string& left : row.Left) {
            expected += left + "\n";
        }
        EXPECT_EQ(end.Output, expected) << end.Errors;
    }
}

} // namespace
