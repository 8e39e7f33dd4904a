// What every program does with its command line, as Linux programs do.

#include "ProgramProcess.h"

#include <gtest/gtest.h>

namespace {

// Name is the word a program must print about itself in its version line, usage line and errors;
// Path is the file that is started.
struct TProgram {
    const char* Name;
    const char* Path;
};

const TProgram Programs[] = {
    {"rxp4417-monitor", RXP4417_MONITOR},
    {"rxp4417-decode", RXP4417_DECODE},
    {"rxp4417-sim", RXP4417_SIM},
};

TEST(ProgramConventions, VersionHelpAndUsageErrorsAreTheOnesOfALinuxProgram) {
    // A help line of exactly 80 characters still passes; one of 81 fails.
    constexpr qsizetype TerminalWidth = 80;
    for (const TProgram& program : Programs) {
        SCOPED_TRACE(program.Name);
        const QString name = QLatin1String(program.Name);
        const QString path = QLatin1String(program.Path);

        TProgramProcess version(path, {"--version"});
        // Output and Errors stay empty until Finish has gathered them, so each run is finished
        // before its text is compared.
        EXPECT_EQ(version.Finish(), 0);
        // The three literals are joined at compile time, so RXP4417_VERSION has to be a string
        // literal itself.
        EXPECT_EQ(version.Output(), name + QStringLiteral(" " RXP4417_VERSION "\n"));
        EXPECT_EQ(version.Errors(), QString());

        // Without a display: the monitor answers before it reaches the window system.
        TProgramProcess help(path, {"--help"});
        EXPECT_EQ(help.Finish(), 0);
        EXPECT_TRUE(help.Output().startsWith(QStringLiteral("Usage: ") + name + QLatin1Char(' ')))
            << "the program as it is typed, not the path it was started from: "
            << help.Output().section(QLatin1Char('\n'), 0, 0).toStdString();
        // The newline that ends the help text leaves an empty last piece, which passes with size
        // 0.
        for (const QString& line : help.Output().split(QLatin1Char('\n'))) {
            EXPECT_LE(line.size(), TerminalWidth) << line.toStdString();
        }
        EXPECT_EQ(help.Errors(), QString());

        TProgramProcess wrong(path, {"--no-such-option", "x"});
        EXPECT_EQ(wrong.Finish(), 2);
        EXPECT_EQ(wrong.Output(), QString()) << "no help where none was asked for";
        const QStringList lines = wrong.Errors().split(QLatin1Char('\n'));
        // Two lines, each ended by a newline, split into three pieces, the last one empty. The
        // indexing below relies on that count, so a wrong one leaves the test at once.
        ASSERT_EQ(lines.size(), 3) << wrong.Errors().toStdString();
        EXPECT_TRUE(lines[0].startsWith(name + QStringLiteral(": "))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String("no-such-option"))) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("Try '") + name + QStringLiteral(" --help'."));
        EXPECT_EQ(lines[2], QString());
    }
}

} // namespace
