/*
 * Runs TProfileFile on real files in a temporary folder and compares what ends up on disk byte for
 * byte. The calls go in the order Load, then WriteString or ReadString, then Save, and a missing
 * file loads as an empty one. Two tables cover the text rules, one for writing and one for
 * reading. The identity tests add what the text cannot show: symbolic links, mode bits, owner,
 * group and inode, read with POSIX calls. Some of their expectations depend on whether the process
 * runs as root.
 */
#include "ProfileFile.h"
#include "IniFileTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using ProfileFileTest = IniFileTest;

// One rewrite: the whole file before, the key and value to set, and the whole file expected
// afterwards. The section is fixed to "ComPort" by the loop that runs the rows.
struct TWriteCase {
    const char* Name;
    const char* Before; // nullptr: no file
    const char* Key;
    const char* Value;
    const char* After;
};

// Texts are exact, line endings included. Added lines take the ending of the file's first line, or
// "\n" where it has none: "[Other]\r\na=1" first gets its missing "\r\n", then the new section in
// "\r\n" too. A replaced line keeps its own ending, even none, but is otherwise written anew in
// the caller's spelling, so "  PORT  =  com1  " becomes "Port=COM3". Names match without regard to
// case, and the first match wins.
const TWriteCase WriteCases[] = {
    {"no file", nullptr, "Port", "COM3", "[ComPort]\nPort=COM3\n"},
    {"empty file", "", "Port", "COM3", "[ComPort]\nPort=COM3\n"},
    {"blank lines only", "\n\n", "Port", "COM3", "\n\n[ComPort]\nPort=COM3\n"},
    {"replaced where it stands, the rest kept",
     "; RXP4417 monitor\n\n[Other]\nPort=COM9\n\n[ComPort]\n; chosen port\njunk line\n"
     "Port=COM1\nExtra = keep me \n\n[Tail]\nx=1\n",
     "Port", "COM3",
     "; RXP4417 monitor\n\n[Other]\nPort=COM9\n\n[ComPort]\n; chosen port\njunk line\n"
     "Port=COM3\nExtra = keep me \n\n[Tail]\nx=1\n"},
    {"section and key in another case, with blanks", "  [ comport ]  \n  PORT  =  com1  \nA=1\n",
     "Port", "COM3", "  [ comport ]  \nPort=COM3\nA=1\n"},
    {"header with a comment after it", "[ComPort] ; serial\nPort=COM1\n", "Port", "COM3",
     "[ComPort] ; serial\nPort=COM3\n"},
    {"added after the section's last key, before its closing blank line and comment",
     "[ComPort]\nPort=COM3\n\n; next\n[Other]\na=1\n", "BaudRate", "19200",
     "[ComPort]\nPort=COM3\nBaudRate=19200\n\n; next\n[Other]\na=1\n"},
    {"added under a header without keys", "[ComPort]\n; nothing yet\n[Other]\n", "Port", "COM3",
     "[ComPort]\nPort=COM3\n; nothing yet\n[Other]\n"},
    {"section added at the end", "[Other]\na=1\n", "Port", "COM3",
     "[Other]\na=1\n[ComPort]\nPort=COM3\n"},
    {"CRLF: replaced line keeps its ending", "[ComPort]\r\nPort=COM1\r\nBaudRate=9600\r\n", "Port",
     "COM3", "[ComPort]\r\nPort=COM3\r\nBaudRate=9600\r\n"},
    {"CRLF: added key", "[ComPort]\r\nPort=COM1\r\n\r\n", "BaudRate", "19200",
     "[ComPort]\r\nPort=COM1\r\nBaudRate=19200\r\n\r\n"},
    {"CRLF: added section", "[Other]\r\na=1\r\n", "Port", "COM3",
     "[Other]\r\na=1\r\n[ComPort]\r\nPort=COM3\r\n"},
    {"mixed endings: added lines follow the first line", "[A]\na=1\r\n[ComPort]\r\nPort=COM1\n",
     "BaudRate", "19200", "[A]\na=1\r\n[ComPort]\r\nPort=COM1\nBaudRate=19200\n"},
    {"last line without newline, replaced", "[ComPort]\r\nPort=COM1", "Port", "COM3",
     "[ComPort]\r\nPort=COM3"},
    {"last line without newline, key added after it", "[ComPort]\nPort=COM1", "BaudRate", "19200",
     "[ComPort]\nPort=COM1\nBaudRate=19200\n"},
    {"last line without newline, section added after it", "[Other]\r\na=1", "Port", "COM3",
     "[Other]\r\na=1\r\n[ComPort]\r\nPort=COM3\r\n"},
    {"header is the last line, without newline", "[ComPort]", "Port", "COM3",
     "[ComPort]\nPort=COM3\n"},
    {"a commented-out key is not the key", "[ComPort]\n;Port=COM9\n", "Port", "COM3",
     "[ComPort]\nPort=COM3\n;Port=COM9\n"},
    {"first of two equal keys", "[ComPort]\nPort=COM1\nport=COM2\n", "Port", "COM3",
     "[ComPort]\nPort=COM3\nport=COM2\n"},
    {"first of two equal sections", "[ComPort]\nPort=COM1\n[COMPORT]\nPort=COM2\n", "Port", "COM3",
     "[ComPort]\nPort=COM3\n[COMPORT]\nPort=COM2\n"},
    {"keys above every section belong to none", "Port=COM9\n[ComPort]\n", "Port", "COM3",
     "Port=COM9\n[ComPort]\nPort=COM3\n"},
    {"empty value", "[ComPort]\nPort=COM1\n", "Port", "", "[ComPort]\nPort=\n"},
};

TEST_F(ProfileFileTest, WriteChangesOnlyTheKeysLine) {
    for (const TWriteCase& row : WriteCases) {
        SCOPED_TRACE(row.Name);
        // All rows share one folder, so the previous row's file has to go; otherwise the "no file"
        // row would start from leftover text.
        QFile::remove(Path());
        // Null means the file is absent, while "" creates a file of zero bytes. Both must lead to
        // the same new section.
        if (row.Before != nullptr) {
            Put(row.Before);
        }
        TProfileFile file(Path());
        ASSERT_TRUE(file.Load());
        ASSERT_TRUE(file.WriteString("ComPort", row.Key, row.Value));
        ASSERT_TRUE(file.Save());
        // EXPECT lets the remaining rows run after a mismatch, whereas the ASSERTs above end the
        // whole test. An unreadable file yields "<unreadable>", which equals none of the expected
        // texts.
        EXPECT_EQ(Contents(), QByteArray(row.After));
    }
}

// One lookup of "Port" in section "ComPort". Expected holds "default", the fallback passed by the
// loop, when the key must not be found.
struct TReadCase {
    const char* Name;
    const char* Text;
    const char* Expected;
};

// Blanks around a value are dropped, and the line splits at its first equals sign, so "Port=a=b"
// reads as "a=b". "Port=" is a found key with an empty value and must not give the default. The
// search stops at the next header: a Port under [Other] does not count for [ComPort].
const TReadCase ReadCases[] = {
    {"blanks around the value", "[ComPort]\nPort =  COM3 \t\n", "COM3"},
    {"CRLF", "[ComPort]\r\nPort=COM3\r\n", "COM3"},
    {"last line without newline", "[ComPort]\nPort=COM3", "COM3"},
    {"section and key in another case", " [ COMPORT ]\n port=com3\n", "com3"},
    {"empty value is a value", "[ComPort]\nPort=\n", ""},
    {"equals sign inside the value", "[ComPort]\nPort=a=b\n", "a=b"},
    {"first of two equal keys", "[ComPort]\nPort=COM3\nPort=COM4\n", "COM3"},
    {"key missing", "[ComPort]\nBaudRate=9600\n", "default"},
    {"section missing", "[Other]\nPort=COM9\n", "default"},
    {"key of the following section", "[ComPort]\n[Other]\nPort=COM9\n", "default"},
    {"key above every section", "Port=COM9\n[ComPort]\n", "default"},
    {"commented out", "[ComPort]\n; Port=COM9\n#Port=COM8\n", "default"},
    {"empty file", "", "default"},
};

TEST_F(ProfileFileTest, ReadFindsTheValueOrGivesTheDefault) {
    for (const TReadCase& row : ReadCases) {
        SCOPED_TRACE(row.Name);
        // Opening with WriteOnly truncates, so nothing of the previous row's text remains and no
        // removal is needed.
        Put(row.Text);
        TProfileFile file(Path());
        ASSERT_TRUE(file.Load());
        EXPECT_EQ(file.ReadString("ComPort", "Port", "default"), QByteArray(row.Expected));
    }
}

// A missing file is no error for Load, and neither loading nor reading may create it.
TEST_F(ProfileFileTest, MissingFileReadsAsEmpty) {
    TProfileFile file(Path());
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.ReadString("ComPort", "Port", "default"), "default");
    EXPECT_FALSE(QFile::exists(Path()));
}

// The path itself is made a directory. Unlike a missing file, this makes Load fail. WriteString
// still succeeds afterwards, so the failure has to come back from Save, which must leave the
// directory in place.
TEST_F(ProfileFileTest, DirectoryInPlaceOfTheFileFailsBothWays) {
    ASSERT_TRUE(QDir().mkpath(Path()));
    TProfileFile file(Path());
    EXPECT_FALSE(file.Load());
    ASSERT_TRUE(file.WriteString("ComPort", "Port", "COM3"));
    EXPECT_FALSE(file.Save());
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

// The folder "gone" is never created. Load treats that like a missing file, so the caller learns
// of the problem from the result of Save and not before.
TEST_F(ProfileFileTest, SaveIntoMissingDirectoryFails) {
    TProfileFile file(FDir.filePath(QStringLiteral("gone/monitor.ini")));
    ASSERT_TRUE(file.Load());
    ASSERT_TRUE(file.WriteString("ComPort", "Port", "COM3"));
    EXPECT_FALSE(file.Save());
}

// What makes the file the user's own survives a rewrite: a link in its place stays a link and
// its target gets the text; mode, owner and group stay as they were.
class ProfileFileIdentityTest : public IniFileTest {
protected:
    QString InDir(const char* Name) const { return FDir.filePath(QLatin1String(Name)); }

    // One full rewrite. The && chain stops at the first failing step, so nothing is saved after a
    // failed Load, and the result does not tell which step failed.
    bool Rewrite(const QString& FileName) const {
        TProfileFile file(FileName);
        return file.Load() && file.WriteString("ComPort", "Port", "COM3") && file.Save();
    }

    // Does for a file of any name what Contents does for Path(). Opening follows links, so a
    // link's name would give its target's text.
    static QByteArray Bytes(const QString& FileName) {
        QFile file(FileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // ::stat follows links and describes the target. The zeroed struct gives callers defined
    // values even when the call fails and the expectation reports it.
    static struct stat Stat(const QString& FileName) {
        struct stat info = {};
        EXPECT_EQ(::stat(QFile::encodeName(FileName).constData(), &info), 0);
        return info;
    }

    // Nothing is left beside the file, whatever the outcome.
    void ExpectNoTemporaryFiles() const {
        // Hidden is needed to list names that start with a dot. The listing covers the folder
        // itself and does not descend into subfolders.
        const QStringList left = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : left) {
            // The second dot matters: "real.ini" passes, while a name with something after the
            // extension, such as "real.ini.x1", fails.
            EXPECT_FALSE(name.contains(QLatin1String(".ini."))) << name.toStdString();
        }
    }
};

// The two texts differ in the port alone. The "; mine" line shows that the old text was carried
// over and not replaced by a fresh section.
constexpr const char* Before = "; mine\n[ComPort]\nPort=COM1\n";
constexpr const char* After = "; mine\n[ComPort]\nPort=COM3\n";

TEST_F(ProfileFileIdentityTest, ALinkInTheFilesPlaceIsFollowedAndStays) {
    const struct {
        const char* Name;
        const char* Link;   // the settings file's place
        const char* Target; // the link's text
        const char* Holds;  // the file that must hold the text in the end
        bool TargetExists;
    } rows[] = {
        {"relative link", "rxp4417-monitor.ini", "real.ini", "real.ini", true},
        {"link into a folder", "rxp4417-monitor.ini", "sub/real.ini", "sub/real.ini", true},
        {"link to a link", "rxp4417-monitor.ini", "second.ini", "sub/real.ini", true},
        {"link to nothing yet", "rxp4417-monitor.ini", "sub/new.ini", "sub/new.ini", false},
    };
    ASSERT_TRUE(QDir(FDir.path()).mkpath(QStringLiteral("sub")));
    // Made once, outside the loop, because no row removes it. Its text is relative to the folder
    // it lies in, and its target need not exist yet.
    ASSERT_TRUE(QFile::link(QStringLiteral("sub/real.ini"), InDir("second.ini")));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Removing a link deletes the link itself and leaves its target, which is why the targets
        // are removed separately below.
        QFile::remove(InDir(row.Link));
        // Clears every possible target, so text left by an earlier row cannot satisfy this one,
        // and "sub/new.ini" is truly absent for the last row.
        for (const char* name : {"real.ini", "sub/real.ini", "sub/new.ini"}) {
            QFile::remove(InDir(name));
        }
        // The file object closes at the end of this block, which flushes its buffer before Rewrite
        // reads the file.
        if (row.TargetExists) {
            QFile target(InDir(row.Holds));
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            target.write(Before);
        }
        ASSERT_TRUE(QFile::link(QLatin1String(row.Target), InDir(row.Link)));

        ASSERT_TRUE(Rewrite(InDir(row.Link)));
        // symLinkTarget resolves one step. In the "link to a link" row it must still give
        // second.ini, although the text lands in sub/real.ini.
        EXPECT_EQ(QFileInfo(InDir(row.Link)).symLinkTarget(),
                  QFileInfo(FDir.filePath(QLatin1String(row.Target))).absoluteFilePath())
            << "the link stays, pointing where it pointed";
        EXPECT_EQ(Bytes(InDir(row.Holds)),
                  row.TargetExists ? QByteArray(After) : QByteArray("[ComPort]\nPort=COM3\n"));
    }
    ExpectNoTemporaryFiles();
}

TEST_F(ProfileFileIdentityTest, ModeOwnerAndGroupAreKept) {
    // Root passes the permission checks that stop an ordinary owner, so the 0464 row (owner r,
    // group rw, others r) expects success for root and refusal otherwise.
    const bool root = ::geteuid() == 0;
    const struct {
        const char* Name;
        mode_t Mode;
        bool Written;
    } rows[] = {
        {"owner only", 0600, true},
        {"group may read", 0640, true},
        {"others may write", 0606, true},
        // The owner may not write it, its group may: root may, its owner may not.
        {"not for the owner", 0464, root},
        // No one may: refused for root too, as a read-only file always was.
        {"read-only", 0444, false},
        {"nobody at all", 0000, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QFile::remove(Path());
        Put(Before);
        // Set explicitly because the mode a file is created with passes through the umask, which
        // could strip bits such as the others' write bit in 0606.
        ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), row.Mode), 0);
        const struct stat before = Stat(Path());

        EXPECT_EQ(Rewrite(Path()), row.Written);
        const struct stat after = Stat(Path());
        // The mask keeps the permission, set-id and sticky bits and drops the file type, which
        // st_mode also holds.
        EXPECT_EQ(after.st_mode & 07777, row.Mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        ::chmod(QFile::encodeName(Path()).constData(), 0600); // so that its owner can read it
        EXPECT_EQ(Contents(), row.Written ? QByteArray(After) : QByteArray(Before));
        // A successful save puts a new file in the old one's place, so the inode must change; a
        // refused one must leave the very same file. For 0600 Written is true, so equal inodes
        // fail the row.
        EXPECT_EQ(after.st_ino == before.st_ino, !row.Written) << "written as a new file";
    }
    ExpectNoTemporaryFiles();
}

// A file newly created by root belongs to root, so a rewrite that replaces the file keeps the
// owner only if it is handed back.
TEST_F(ProfileFileIdentityTest, AnotherUsersFileStaysTheirs) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user; an ordinary user's own "
                        "file is covered by ModeOwnerAndGroupAreKept";
    }
    constexpr uid_t Nobody = 65534;
    constexpr gid_t NoGroup = 65534;
    Put(Before);
    ASSERT_EQ(::chown(QFile::encodeName(Path()).constData(), Nobody, NoGroup), 0);
    ASSERT_TRUE(Rewrite(Path()));
    EXPECT_EQ(Contents(), After);
    const struct stat after = Stat(Path());
    EXPECT_EQ(after.st_uid, Nobody);
    EXPECT_EQ(after.st_gid, NoGroup);
}

TEST_F(ProfileFileIdentityTest, ANewFileGetsTheModeTheUmaskLeaves) {
    struct TCase {
        mode_t Umask, Mode;
    };
    // Every digit of the umask read as it is set.
    const TCase cases[] = {{027, 0640}, {0, 0666}, {022, 0644}, {077, 0600}, {0751, 0026}};
    for (const TCase& row : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << row.Umask);
        ::unlink(QFile::encodeName(Path()).constData());
        // The umask belongs to the whole process, so it is changed just around the rewrite.
        const mode_t previous = ::umask(row.Umask);
        const bool written = Rewrite(Path());
        // Setting the umask is also how it is read: the call restores the old value and returns
        // the one in force. It comes before the ASSERT, which would otherwise leave the test with
        // the row's umask still set.
        const mode_t during = ::umask(previous);
        ASSERT_TRUE(written);
        EXPECT_EQ(during, row.Umask) << "the umask is left as it was";
        EXPECT_EQ(Stat(Path()).st_mode & 07777, row.Mode);
        EXPECT_EQ(Stat(Path()).st_uid, ::geteuid());
    }
}

// Anything that would not read back as written is refused and leaves the file as it was.
TEST_F(ProfileFileTest, UnwritableNamesAndValuesAreRefused) {
    struct TCase {
        const char* Name;
        QByteArray Section, Key, Value;
    };
    // Each row would read back differently or break the layout. Key "Po=rt" would come back as key
    // "Po" with value "rt=COM3", outer blanks would be trimmed, and "COM3\n[Other]" would open a
    // new section.
    const TCase cases[] = {
        {"empty section", "", "Port", "COM3"},
        {"bracket in section", "Com]Port", "Port", "COM3"},
        {"blank around section", " ComPort", "Port", "COM3"},
        {"empty key", "ComPort", "", "COM3"},
        {"equals sign in key", "ComPort", "Po=rt", "COM3"},
        {"blank around key", "ComPort", "Port ", "COM3"},
        {"key looking like a comment", "ComPort", ";Port", "COM3"},
        {"key looking like a header", "ComPort", "[Port", "COM3"},
        {"newline in value", "ComPort", "Port", "COM3\n[Other]"},
        {"carriage return in value", "ComPort", "Port", "COM3\r"},
        {"newline in key", "ComPort", "Po\nrt", "COM3"},
        {"blank before value", "ComPort", "Port", " tty1"},
        {"blank after value", "ComPort", "Port", "tty1 "},
        {"tab after value", "ComPort", "Port", "COM3\t"},
    };
    // CRLF endings and an unfinished last line make any tidying by Save visible.
    const QByteArray before = "; kept\r\n[ComPort]\r\nPort=COM1";
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        Put(before);
        TProfileFile file(Path());
        ASSERT_TRUE(file.Load());
        EXPECT_FALSE(file.WriteString(row.Section, row.Key, row.Value));
        // Save still succeeds after a refusal; the refused call must have left the loaded text
        // untouched.
        ASSERT_TRUE(file.Save());
        EXPECT_EQ(Contents(), before);
    }
}

} // namespace
