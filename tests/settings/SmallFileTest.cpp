#include "SmallFile.h"
#include "FileKinds.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

constexpr std::size_t Limit = 1024;

class SmallFileTest : public ::testing::Test {
public:
    std::string Path(const char* Name) const { return FDir.filePath(Name).toStdString(); }

    // Name made by Maker; its path.
    std::string Made(const char* Name, const std::function<bool(const std::string&)>& Maker) const {
        const std::string path = Path(Name);
        EXPECT_TRUE(Maker(path)) << path;
        return path;
    }

    std::string Write(const char* Name, const std::string& Bytes) const {
        const std::string path = Path(Name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
        ::close(fd);
        return path;
    }

private:
    QTemporaryDir FDir;
};

struct TKindCase {
    const char* Name;
    // Makes what lies under the name; returns the path to read.
    std::function<std::string(const SmallFileTest&)> Make;
    TSmallFile::TOutcome Outcome;
    const char* Text;    // what a file read holds
    const char* Problem; // what a refusal says
};

} // namespace

TEST_F(SmallFileTest, OnlyASmallRegularFileIsRead) {
    using enum TSmallFile::TOutcome;
    const TKindCase cases[] = {
        {.Name = "a small file",
         .Make = [](const SmallFileTest&) { return std::string(); },
         .Outcome = Read,
         .Text = "[ComPort]\nPort=/dev/ttyUSB0\n",
         .Problem = ""},
        {.Name = "nothing there",
         .Make = [](const SmallFileTest& Dir) { return Dir.Path("absent"); },
         .Outcome = Missing,
         .Text = "",
         .Problem = ""},
        {.Name = "a link to nothing",
         .Make =
             [](const SmallFileTest& Dir) {
                 const std::string path = Dir.Path("dangling");
                 EXPECT_EQ(::symlink("nowhere", path.c_str()), 0);
                 return path;
             },
         .Outcome = Missing,
         .Text = "",
         .Problem = ""},
        {.Name = "a FIFO",
         .Make = [](const SmallFileTest& Dir) { return Dir.Made("fifo", TFileKinds::Fifo); },
         .Outcome = Refused,
         .Text = "",
         .Problem = "is a FIFO, not a regular file"},
        {.Name = "a link to /dev/zero",
         .Make = [](const SmallFileTest& Dir) { return Dir.Made("zero", TFileKinds::LinkToZero); },
         .Outcome = Refused,
         .Text = "",
         .Problem = "is a character device, not a regular file"},
        {.Name = "a directory",
         .Make = [](const SmallFileTest& Dir) { return Dir.Made("folder", TFileKinds::Directory); },
         .Outcome = Refused,
         .Text = "",
         .Problem = "is a directory, not a regular file"},
        {.Name = "a socket",
         .Make = [](const SmallFileTest& Dir) { return Dir.Made("socket", TFileKinds::Socket); },
         .Outcome = Refused,
         .Text = "",
         .Problem = "is a socket, not a regular file"},
        {.Name = "a sparse file of 4 GiB",
         .Make =
             [](const SmallFileTest& Dir) {
                 return Dir.Made("sparse", [](const std::string& Path) {
                     return TFileKinds::Sparse(Path, off_t{4} << 30);
                 });
             },
         .Outcome = Refused,
         .Text = "",
         .Problem = "is larger than 1 KiB"},
        {.Name = "one byte over the limit",
         .Make =
             [](const SmallFileTest& Dir) {
                 return Dir.Write("over", std::string(Limit + 1, 'x'));
             },
         .Outcome = Refused,
         .Text = "",
         .Problem = "is larger than 1 KiB"},
        {.Name = "a link loop",
         .Make = [](const SmallFileTest& Dir) { return Dir.Made("loop", TFileKinds::LinkLoop); },
         .Outcome = Refused,
         .Text = "",
         .Problem = "Too many levels of symbolic links"},
    };
    for (const TKindCase& row : cases) {
        SCOPED_TRACE(row.Name);
        std::string path = row.Make(*this);
        if (path.empty()) {
            path = Write("plain", row.Text);
        }
        const TSmallFile::TResult result = TSmallFile::Read(path, Limit);
        EXPECT_EQ(result.Outcome, row.Outcome);
        EXPECT_EQ(result.Text, row.Text);
        EXPECT_EQ(result.Problem, row.Problem);
    }
}

TEST_F(SmallFileTest, AFileOfExactlyTheLimitIsReadWhole) {
    const std::string bytes(Limit, 'a');
    const TSmallFile::TResult result = TSmallFile::Read(Write("full", bytes), Limit);
    ASSERT_EQ(result.Outcome, TSmallFile::TOutcome::Read);
    EXPECT_EQ(result.Text, bytes);
    EXPECT_EQ(TSmallFile::Read(Write("empty", ""), Limit).Outcome, TSmallFile::TOutcome::Read);
}

TEST_F(SmallFileTest, AFileThatMayNotBeReadSaysWhy) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads a file of mode 0000";
    }
    const std::string path = Write("secret", "x");
    ::chmod(path.c_str(), 0);
    const TSmallFile::TResult result = TSmallFile::Read(path, Limit);
    EXPECT_EQ(result.Outcome, TSmallFile::TOutcome::Refused);
    EXPECT_EQ(result.Problem, "Permission denied");
}

TEST(SmallFileLimitText, SaysTheLimitInTheLargestWholeUnit) {
    EXPECT_EQ(TSmallFile::LimitText(TSmallFile::SettingsLimit), "1 MiB");
    EXPECT_EQ(TSmallFile::LimitText(64 * 1024), "64 KiB");
    EXPECT_EQ(TSmallFile::LimitText(1500), "1500 bytes");
    EXPECT_EQ(TSmallFile::LimitText(1), "1 byte");
}
