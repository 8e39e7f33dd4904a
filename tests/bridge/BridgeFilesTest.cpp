// The built bridge handed something other than a small file where it reads its configuration,
// the broker's password or the broker's CA bundle: each ends the run with a message naming what it
// found, without reading a byte it should not, and the program stays stoppable while it does.

#include "FileKinds.h"
#include "LiveProgram.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include <sys/resource.h>

namespace {

const QString Bridge = QStringLiteral(RXP4417_BRIDGE);

// Far more than the bridge needs to read its options, far less than reading a device or a
// sparse file whole would take.
constexpr long MemoryBoundKb = 128 * 1024;

struct TKindCase {
    std::string Name;
    // Makes what lies under the name in Dir; returns its path.
    std::function<std::string(const TTempDir& Dir)> Make;
    // What follows "the configuration file PATH" (or "the password file PATH", "--cafile PATH").
    std::string ConfigProblem;
    std::string PasswordProblem;
    std::string CaProblem; // empty: a CA bundle may be that large
};

// Makes Name in Dir with Maker; returns its path.
std::string Made(const TTempDir& Dir, const char* Name,
                 const std::function<bool(const std::string&)>& Maker) {
    const std::string path = Dir.File(Name);
    EXPECT_TRUE(Maker(path)) << path;
    return path;
}

std::string Sized(const TTempDir& Dir, const char* Name, off_t Size) {
    return Made(Dir, Name,
                [Size](const std::string& Path) { return TFileKinds::Sparse(Path, Size); });
}

std::vector<TKindCase> Kinds() {
    const std::string notRegular = ", not a regular file";
    const std::string loop = ": Too many levels of symbolic links";
    return {
        {.Name = "a FIFO",
         .Make = [](const TTempDir& Dir) { return Made(Dir, "fifo", TFileKinds::Fifo); },
         .ConfigProblem = " is a FIFO" + notRegular,
         .PasswordProblem = " is a FIFO" + notRegular,
         .CaProblem = " is a FIFO" + notRegular},
        {.Name = "a link to /dev/zero",
         .Make = [](const TTempDir& Dir) { return Made(Dir, "zero", TFileKinds::LinkToZero); },
         .ConfigProblem = " is a character device" + notRegular,
         .PasswordProblem = " is a character device" + notRegular,
         .CaProblem = " is a character device" + notRegular},
        {.Name = "a directory",
         .Make = [](const TTempDir& Dir) { return Made(Dir, "folder", TFileKinds::Directory); },
         .ConfigProblem = " is a directory" + notRegular,
         .PasswordProblem = " is a directory" + notRegular,
         .CaProblem = " is a directory" + notRegular},
        {.Name = "a socket",
         .Make = [](const TTempDir& Dir) { return Made(Dir, "socket", TFileKinds::Socket); },
         .ConfigProblem = " is a socket" + notRegular,
         .PasswordProblem = " is a socket" + notRegular,
         .CaProblem = " is a socket" + notRegular},
        {.Name = "a sparse file of 4 GiB",
         .Make = [](const TTempDir& Dir) { return Sized(Dir, "sparse", off_t{4} << 30); },
         .ConfigProblem = " is larger than 1 MiB",
         .PasswordProblem = " is larger than 64 KiB",
         .CaProblem = " is larger than 4 MiB"},
        {.Name = "a file of 4 MiB and a byte",
         .Make = [](const TTempDir& Dir) { return Sized(Dir, "huge", (off_t{4} << 20) + 1); },
         .ConfigProblem = " is larger than 1 MiB",
         .PasswordProblem = " is larger than 64 KiB",
         .CaProblem = " is larger than 4 MiB"},
        {.Name = "a file of 1 MiB and a byte",
         .Make = [](const TTempDir& Dir) { return Sized(Dir, "large", (off_t{1} << 20) + 1); },
         .ConfigProblem = " is larger than 1 MiB",
         .PasswordProblem = " is larger than 64 KiB",
         .CaProblem = {}},
        {.Name = "a link loop",
         .Make = [](const TTempDir& Dir) { return Made(Dir, "loop", TFileKinds::LinkLoop); },
         .ConfigProblem = loop,
         .PasswordProblem = loop,
         .CaProblem = loop},
    };
}

// The largest resident size of any program this test has run and seen end.
long LargestChildKb() {
    rusage usage = {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// Runs the bridge on Arguments; it must end by itself, with status 2 and Problem.
void ExpectRefused(const QStringList& Arguments, const std::string& Problem) {
    TLiveProgram bridge(Bridge, Arguments);
    const int status = bridge.Finish();
    if (status == -1 && bridge.Pid() != 0) {
        ADD_FAILURE() << "still running: waits on what it was given";
        bridge.Signal(SIGTERM);
        bridge.Finish();
        EXPECT_EQ(bridge.Pid(), 0) << "and SIGTERM does not stop it";
    }
    EXPECT_EQ(status, 2);
    EXPECT_EQ(bridge.Errors().toStdString(),
              "rxp4417-bridge: " + Problem + "\nTry 'rxp4417-bridge --help'.\n");
    EXPECT_LT(LargestChildKb(), MemoryBoundKb) << "read what it should not have";
}

// What a message says of a file the bridge would not read.
std::string About(const char* What, const std::string& Path, const std::string& Problem) {
    return Problem.starts_with(":") ? std::string("cannot read ") + What + " " + Path + Problem
                                    : std::string(What) + " " + Path + Problem;
}

TEST(BridgeFiles, AnythingButASmallRegularFileEndsTheRunWithItsMessage) {
    for (const TKindCase& row : Kinds()) {
        SCOPED_TRACE(row.Name);
        const TTempDir dir;
        const std::string path = row.Make(dir);
        const QString file = QString::fromStdString(path);
        {
            SCOPED_TRACE("--config");
            ExpectRefused({"--config", file},
                          About("the configuration file", path, row.ConfigProblem));
        }
        {
            SCOPED_TRACE("--password-file");
            ExpectRefused(
                {"--port", "ttyUSB0", "--mqtt", "mqtt://bridge@127.0.0.1", "--password-file", file},
                About("the password file", path, row.PasswordProblem));
        }
        if (!row.CaProblem.empty()) {
            SCOPED_TRACE("--cafile");
            ExpectRefused({"--port", "ttyUSB0", "--mqtt", "mqtts://127.0.0.1", "--cafile", file},
                          About("--cafile", path, row.CaProblem));
        }
    }
}

} // namespace
