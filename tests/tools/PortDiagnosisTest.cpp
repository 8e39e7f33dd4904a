#include "PortDiagnosis.h"
#include "PseudoTerminal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* ComponentMessage = "COM Port Error: Unable to open com port on /dev/ttyUSB0";

// A serial device of group dialout (crw-rw----), as Debian makes them.
TPortDiagnosis::TFacts DialoutDevice() {
    TPortDiagnosis::TFacts facts;
    facts.Mode = S_IFCHR | 0660;
    facts.OwnerName = "root";
    facts.Group = 20;
    facts.GroupName = "dialout";
    facts.IsTerminal = true;
    return facts;
}

struct TReasonCase {
    const char* Name;
    std::function<void(TPortDiagnosis::TFacts&)> Facts;
    const char* Reason;
};

TEST(PortDiagnosis, TheReasonNamesWhatTheUserCanDo) {
    using TFacts = TPortDiagnosis::TFacts;
    const TReasonCase cases[] = {
        {"missing", [](TFacts& F) { F.StatError = ENOENT; }, "no such device"},
        {"missing_directory", [](TFacts& F) { F.StatError = ENOTDIR; }, "no such device"},
        {"not_searchable", [](TFacts& F) { F.StatError = EACCES; }, "Permission denied"},
        {"not_in_group", [](TFacts& F) { F.OpenError = EACCES; },
         "permission denied: the device belongs to group dialout; join it with: sudo usermod "
         "-aG dialout $USER, then log in again"},
        {"group_without_name",
         [](TFacts& F) {
             F.OpenError = EACCES;
             F.Group = 4417;
             F.GroupName = "4417";
         },
         "permission denied: the device belongs to group 4417; join it with: sudo usermod -aG "
         "4417 $USER, then log in again"},
        {"joined_but_not_logged_in_again",
         [](TFacts& F) {
             F.OpenError = EACCES;
             F.ListedInGroup = true;
         },
         "permission denied: you have joined group dialout, but this login session started "
         "before; log in again"},
        {"group_may_not_write",
         [](TFacts& F) {
             F.OpenError = EACCES;
             F.Mode = S_IFCHR | 0620;
             F.GroupName = "tty";
         },
         "permission denied: the device (owner root, group tty, mode 0620) does not let you "
         "read and write it"},
        {"in_group_yet_refused",
         [](TFacts& F) {
             F.OpenError = EPERM;
             F.SessionInGroup = true;
             F.ListedInGroup = true;
         },
         "permission denied: the device (owner root, group dialout, mode 0660) does not let "
         "you read and write it"},
        {"held_unknown", [](TFacts& F) { F.Held = true; },
         "the device is busy: held by another program"},
        {"held_exclusively",
         [](TFacts& F) {
             F.OpenError = EBUSY;
             F.Held = true;
             F.HolderPid = 4417;
         },
         "the device is busy: held by another program (pid 4417)"},
        {"held_named",
         [](TFacts& F) {
             F.Held = true;
             F.HolderPid = 4417;
             F.HolderName = "rxp4417-monitor";
         },
         "the device is busy: held by another program (rxp4417-monitor, pid 4417)"},
        {"held_as_another_users_lock_file_says",
         [](TFacts& F) {
             F.Held = true;
             F.HolderPid = 1;
             F.LockFile = {.State = TPortLockFile::TState::HeldUnchecked,
                           .Path = "/run/lock/LCK..ttyUSB0",
                           .Pid = 1,
                           .Owner = "root"};
         },
         "the device is busy: held by another program (pid 1 of user root, as the lock file "
         "/run/lock/LCK..ttyUSB0 says)"},
        {"not_a_lock_file",
         [](TFacts& F) {
             F.LockFile = {.State = TPortLockFile::TState::Malformed,
                           .Path = "/run/lock/LCK..ttyUSB0",
                           .Pid = 0,
                           .Owner = ""};
         },
         "the lock file /run/lock/LCK..ttyUSB0 is not one (its first line is no process number); "
         "remove it if no program uses the port"},
        {"a_stale_lock_file_of_another_user",
         [](TFacts& F) {
             F.LockFile = {.State = TPortLockFile::TState::Stale,
                           .Path = "/run/lock/LCK..ttyUSB0",
                           .Pid = 4417,
                           .Owner = "rxp4417"};
         },
         "the lock file /run/lock/LCK..ttyUSB0 names pid 4417, which does not have the port "
         "open, and you may not remove it: sudo rm /run/lock/LCK..ttyUSB0"},
        {"no_hardware", [](TFacts& F) { F.OpenError = ENXIO; },
         "no such device: the device file is there, but no hardware answers behind it"},
        {"directory", [](TFacts& F) { F.OpenError = EISDIR; }, "not a serial port"},
        {"not_a_terminal", [](TFacts& F) { F.IsTerminal = false; }, "not a serial port"},
        {"input_output_error", [](TFacts& F) { F.OpenError = EIO; }, "Input/output error"},
        {"nothing_wrong_found", [](TFacts&) {},
         "COM Port Error: Unable to open com port on /dev/ttyUSB0"},
    };
    for (const TReasonCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TFacts facts = DialoutDevice();
        row.Facts(facts);
        EXPECT_EQ(TPortDiagnosis::Reason(facts, ComponentMessage).toStdString(), row.Reason);
    }
}

TEST(PortDiagnosis, ProbesAPseudoTerminalFreeAndHeld) {
    TPseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen());
    const TPortDiagnosis::TFacts free = TPortDiagnosis::Probe(terminal.Path());
    EXPECT_EQ(free.StatError, 0);
    EXPECT_EQ(free.OpenError, 0);
    EXPECT_TRUE(free.IsTerminal);
    EXPECT_FALSE(free.Held);
    EXPECT_TRUE(S_ISCHR(free.Mode));
    struct stat info = {};
    ASSERT_EQ(stat(terminal.Path().toLocal8Bit().constData(), &info), 0);
    const group* owner = getgrgid(info.st_gid);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(free.GroupName, QString::fromLocal8Bit(owner->gr_name)) << "the device's group";

    // The lock the serial component takes, from a description of the device of our own.
    const int holder = open(terminal.Path().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    const TPortDiagnosis::TFacts held = TPortDiagnosis::Probe(terminal.Path());
    EXPECT_TRUE(held.Held);
    EXPECT_EQ(held.HolderPid, 0) << "our own process is not named as the holder";
    EXPECT_EQ(TPortDiagnosis::Reason(held, ComponentMessage).toStdString(),
              "the device is busy: held by another program");
    close(holder);
    EXPECT_FALSE(TPortDiagnosis::Probe(terminal.Path()).Held) << "the probe keeps no lock";
}

TEST(PortDiagnosis, ProbesWhatIsNoSerialPort) {
    const std::pair<const char*, const char*> cases[] = {
        {"/nonexistent/ttyUSB0", "no such device"},
        {"/dev/null", "not a serial port"},
        {"/", "not a serial port"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(TPortDiagnosis::Reason(TPortDiagnosis::Probe(QString::fromLatin1(path)),
                                         ComponentMessage)
                      .toStdString(),
                  reason);
    }
}

} // namespace
