/*
 * Checks how the settings file's path is formed from a working directory and an executable's name.
 * SettingsPathFor is tested on plain strings, without touching the disk. InitSettingsPath takes
 * both from the running process and stores the result in the globals ConfigDir and ConfigFileName,
 * so the tests change directory first, then call it, then read the globals.
 */
#include "SettingsPath.h"
#include "ComPortSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SettingsPathForTest, WorkingDirectoryAndExecutableName) {
    struct TCase {
        const char* Name;
        const char* WorkingDir;
        const char* Executable;
        const char* Dir;
        const char* File;
    };
    // A slash is always appended to the directory, hence "//" for the root. The extension starts
    // at the last dot after the last slash: "rxp4417.monitor.bin" gives "rxp4417.monitor.ini",
    // while the dot in "/opt/v1.38/monitor" does not count.
    const TCase cases[] = {
        {"name without dot", "/home/op/monitor", "/usr/bin/rxp4417-monitor", "/home/op/monitor/",
         "/home/op/monitor/rxp4417-monitor.ini"},
        {"extension replaced", "/w", "/opt/RXP4417.exe", "/w/", "/w/RXP4417.ini"},
        {"several dots: the last one counts", "/w", "/opt/rxp4417.monitor.bin", "/w/",
         "/w/rxp4417.monitor.ini"},
        {"dot only in the executable's directory", "/w", "/opt/v1.38/monitor", "/w/",
         "/w/monitor.ini"},
        {"dot in the working directory", "/home/a.b", "/bin/monitor", "/home/a.b/",
         "/home/a.b/monitor.ini"},
        {"name that is all extension", "/w", "/opt/.monitor", "/w/", "/w/.ini"},
        {"name ending in a dot", "/w", "/opt/monitor.", "/w/", "/w/monitor.ini"},
        {"executable without directory", "/w", "monitor", "/w/", "/w/monitor.ini"},
        {"root working directory", "/", "/usr/bin/monitor", "//", "//monitor.ini"},
        {"working directory ending in a slash", "/w/", "/bin/monitor", "/w//", "/w//monitor.ini"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const TSettingsPath path = SettingsPathFor(row.WorkingDir, row.Executable);
        EXPECT_EQ(path.ConfigDir, row.Dir);
        EXPECT_EQ(path.ConfigFileName, row.File);
    }
}

// Each test leaves the process in the directory it started in.
class InitSettingsPathTest : public testing::Test {
protected:
    // Runs after the test body, also when an ASSERT ended it early. The body's temporary folders
    // are gone by then, so the process may be standing in a deleted directory.
    void TearDown() override { ASSERT_TRUE(QDir::setCurrent(FStartDir)); }

    // The system reports the current directory with links resolved, while the temporary path may
    // lead through one. The folder must still exist, or the result is empty.
    static QString Canonical(const QTemporaryDir& Dir) {
        return QFileInfo(Dir.path()).canonicalFilePath();
    }

    // Read while the fixture is constructed, before a test body can change directory.
    const QString FStartDir = QDir::currentPath();
};

// The name comes from the file actually running, whatever argv[0] says.
TEST_F(InitSettingsPathTest, WorkingDirectoryAndRunningExecutable) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    InitSettingsPath("/elsewhere/started.as");
    EXPECT_EQ(ConfigDir, Canonical(dir) + "/");
    // "settings_tests" is the name of the test executable, so renaming that binary breaks this
    // expectation.
    EXPECT_EQ(ConfigFileName, Canonical(dir) + "/settings_tests.ini");
}

TEST_F(InitSettingsPathTest, SecondWorkingDirectoryHasItsOwnFile) {
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(QDir::setCurrent(first.path()));
    InitSettingsPath("");
    TComPortSettings settings;
    settings.Port = QStringLiteral("COM7");
    settings.WriteSettingsFile(QStringLiteral("ComPort"), ConfigFileName);
    // Kept as a copy because the second InitSettingsPath call overwrites the global.
    const QString firstFile = ConfigFileName;
    QFile file(firstFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray firstContents = file.readAll();

    ASSERT_TRUE(QDir::setCurrent(second.path()));
    InitSettingsPath("");
    EXPECT_EQ(ConfigFileName, Canonical(second) + "/settings_tests.ini");
    // Working out the path must not create the file; that happens on the first write.
    EXPECT_FALSE(QFile::exists(ConfigFileName));
    settings.Port = QStringLiteral("COM3");
    settings.WriteSettingsFile(QStringLiteral("ComPort"), ConfigFileName);
    // Reopening by name reads from the start and also sees a file put in the old one's place.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), firstContents);
}

// A working directory removed under the program has no name; the file then stays relative to
// it and cannot be created, rather than landing in "/".
TEST_F(InitSettingsPathTest, RemovedWorkingDirectoryDoesNotBecomeRoot) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(dir.remove());
    InitSettingsPath("");
    EXPECT_EQ(ConfigDir, "./");
    EXPECT_EQ(ConfigFileName, "./settings_tests.ini");
}

} // namespace
