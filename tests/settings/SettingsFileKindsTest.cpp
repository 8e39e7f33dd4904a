// Whatever lies in the settings file's place, the monitor's window, in a process of its own,
// says what it must at start-up and at the connect within moments, keeps its memory, and ends
// at a stop signal.

#include "FileKinds.h"
#include "LiveProgram.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString Probe = QStringLiteral(MONITOR_PROBE);
const QString Port = QStringLiteral("/dev/pts/91");

// Far more than the window needs, far less than a settings file read whole would take: an
// address-space limit, or under AddressSanitizer (which reserves terabytes of address space at
// start) its own limit of resident memory.
constexpr long MemoryLimitMb = 768;

void LimitMemory() {
#ifndef __SANITIZE_ADDRESS__
    const rlimit limit = {MemoryLimitMb << 20, MemoryLimitMb << 20};
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

QProcessEnvironment ProbeEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") +
                           QStringLiteral("hard_rss_limit_mb=%1").arg(MemoryLimitMb));
    return environment;
}

// The peak of the process's resident memory so far, in MiB; -1 when it cannot be read.
long PeakResidentMb(qint64 Pid) {
    std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6)) / 1024;
        }
    }
    return -1;
}

// A settings file of Size bytes, its lines comments, written out.
bool MakeFile(const std::string& Path, off_t Size) {
    const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string line = "; a comment in a settings file that grew too large\n";
    std::string text;
    while (static_cast<off_t>(text.size()) < Size) {
        text += line;
    }
    text.resize(static_cast<std::size_t>(Size));
    const bool made =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && made;
}

struct TKind {
    const char* Name;
    std::function<bool(const std::string& Path)> Make;
    // Read at start-up: only a regular file is, and one that is not a settings file is refused.
    bool ReadAtStartUp;
};

const TKind Kinds[] = {
    {.Name = "a FIFO", .Make = TFileKinds::Fifo, .ReadAtStartUp = false},
    {.Name = "a link to /dev/zero", .Make = TFileKinds::LinkToZero, .ReadAtStartUp = false},
    {.Name = "a directory", .Make = TFileKinds::Directory, .ReadAtStartUp = false},
    {.Name = "a socket", .Make = TFileKinds::Socket, .ReadAtStartUp = false},
    {.Name = "a sparse file of 4 GiB",
     .Make = [](const std::string& Path) { return TFileKinds::Sparse(Path, off_t{4} << 30); },
     .ReadAtStartUp = true},
    {.Name = "a file of 1 MiB and a byte",
     .Make = [](const std::string& Path) { return MakeFile(Path, (off_t{1} << 20) + 1); },
     .ReadAtStartUp = true},
    {.Name = "a link loop", .Make = TFileKinds::LinkLoop, .ReadAtStartUp = false},
};

} // namespace

TEST(SettingsFileKinds, EachIsRefusedAtStartUpOrAtTheConnectAndAStopSignalEndsTheWindow) {
    for (const TKind& kind : Kinds) {
        for (const bool connect : {false, true}) {
            SCOPED_TRACE(std::string(kind.Name) + (connect ? ", at the connect" : ", at start-up"));
            QTemporaryDir directory;
            ASSERT_TRUE(directory.isValid());
            ASSERT_TRUE(
                kind.Make(directory.filePath(QStringLiteral("monitor_probe.ini")).toStdString()));

            // Start-up refuses what it reads and leaves the port list empty, its box shown before
            // the window is; the connect then stores the port the list holds.
            QByteArray expected;
            if (kind.ReadAtStartUp) {
                expected += "box: COM1 Error: Failed to load settings.\n";
            }
            if (!kind.ReadAtStartUp || connect) {
                expected += "shown\n";
            }
            if (connect) {
                expected += "box: " + (kind.ReadAtStartUp ? QByteArray() : Port.toUtf8()) +
                            " Error: Failed to store settings.\n";
            }
            QStringList arguments = {directory.path()};
            if (connect) {
                arguments << QStringLiteral("connect");
            }
            arguments << Port;
            TLiveProgram probe(Probe, arguments,
                               {.Environment = ProbeEnvironment(), .ChildSetUp = LimitMemory});
            probe.WaitForLines(static_cast<int>(expected.count('\n')));
            EXPECT_EQ(probe.Output().toStdString(), expected.toStdString())
                << probe.Errors().toStdString();
            const long peakMb = PeakResidentMb(probe.Pid());
            EXPECT_GT(peakMb, 0);
            EXPECT_LT(peakMb, MemoryLimitMb);

            probe.Signal(SIGTERM);
            EXPECT_EQ(probe.Finish(), 0) << probe.Errors().toStdString();
        }
    }
}
