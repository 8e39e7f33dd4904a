#include "ComPortSettings.h"
#include "ComPortErrors.h"
#include "IniFileTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("ComPort");

// The settings the window gives the component before anything is read.
TComPortSettings WindowSettings() {
    TComPortSettings settings;
    settings.BaudRate = br19200;
    settings.Port = QStringLiteral("COM1");
    return settings;
}

void ExpectSameSettings(const TComPortSettings& Actual, const TComPortSettings& Expected) {
    EXPECT_EQ(Actual.Port, Expected.Port);
    EXPECT_EQ(Actual.BaudRate, Expected.BaudRate);
    EXPECT_EQ(Actual.CustomBaudRate, Expected.CustomBaudRate);
    EXPECT_EQ(Actual.StopBits, Expected.StopBits);
    EXPECT_EQ(Actual.DataBits, Expected.DataBits);
    EXPECT_EQ(Actual.Parity.Bits, Expected.Parity.Bits);
    EXPECT_EQ(Actual.FlowControl.ControlRTS, Expected.FlowControl.ControlRTS);
    EXPECT_EQ(Actual.FlowControl.ControlDTR, Expected.FlowControl.ControlDTR);
    EXPECT_EQ(Actual.FlowControl.OutCTSFlow, Expected.FlowControl.OutCTSFlow);
    EXPECT_EQ(Actual.FlowControl.OutDSRFlow, Expected.FlowControl.OutDSRFlow);
    EXPECT_EQ(Actual.FlowControl.XonXoffIn, Expected.FlowControl.XonXoffIn);
    EXPECT_EQ(Actual.FlowControl.XonXoffOut, Expected.FlowControl.XonXoffOut);
}

using ComPortSettingsTest = IniFileTest;

TEST_F(ComPortSettingsTest, FirstWriteCreatesTheSixKeys) {
    TComPortSettings settings = WindowSettings();
    settings.Port = QStringLiteral("COM3");
    settings.WriteSettingsFile(Section, Path());
    EXPECT_EQ(Contents(), "[ComPort]\nPort=COM3\nBaudRate=19200\nStopBits=1\nDataBits=8\n"
                          "Parity=None\nFlowControl=None\n");
}

TEST_F(ComPortSettingsTest, CustomRateIsWrittenAfterTheBaudRate) {
    TComPortSettings settings = WindowSettings();
    settings.BaudRate = brCustom;
    settings.CustomBaudRate = 250000;
    settings.StopBits = sbTwoStopBits;
    settings.DataBits = dbSeven;
    settings.Parity.Bits = prMark;
    settings.FlowControl.XonXoffIn = true;
    settings.WriteSettingsFile(Section, Path());
    EXPECT_EQ(Contents(), "[ComPort]\nPort=COM1\nBaudRate=Custom\nCustomBaudRate=250000\n"
                          "StopBits=2\nDataBits=7\nParity=Mark\nFlowControl=Custom\n");
}

TEST_F(ComPortSettingsTest, RewriteKeepsAHandEditedFile) {
    Put("; monitor settings\r\n[Other]\r\nPort=COM9\r\n\r\n[comport]\r\n"
        "parity = Even\r\nPORT=com7\r\nUnknown=1\r\nBaudRate=9600");
    TComPortSettings settings = WindowSettings();
    settings.Port = QStringLiteral("COM3");
    settings.Parity.Bits = prEven;
    settings.WriteSettingsFile(Section, Path());
    EXPECT_EQ(Contents(), "; monitor settings\r\n[Other]\r\nPort=COM9\r\n\r\n[comport]\r\n"
                          "Parity=Even\r\nPort=COM3\r\nUnknown=1\r\nBaudRate=19200\r\n"
                          "StopBits=1\r\nDataBits=8\r\nFlowControl=None\r\n");
}

// Every setting away from both the window's values and the fallbacks, so that a row shows
// whether a key changed its setting, left it alone or fell back.
TComPortSettings StartSettings() {
    TComPortSettings settings = WindowSettings();
    settings.CustomBaudRate = 31250;
    settings.StopBits = sbTwoStopBits;
    settings.DataBits = dbSeven;
    settings.Parity.Bits = prOdd;
    settings.FlowControl.ControlRTS = rtsEnable; // with XonXoffIn alone: a custom summary
    settings.FlowControl.XonXoffIn = true;
    settings.FlowControl.OutDSRFlow = true;
    settings.FlowControl.ControlDTR = dtrEnable;
    return settings;
}

struct TReadCase {
    const char* Name;
    const char* Text;
    std::function<void(TComPortSettings&)> Change; // from StartSettings to what is expected
};

void SetFlow(TComPortSettings& Settings, TRTSFlowControl Rts, bool Cts, bool XonIn, bool XonOut) {
    Settings.FlowControl.ControlRTS = Rts;
    Settings.FlowControl.OutCTSFlow = Cts;
    Settings.FlowControl.XonXoffIn = XonIn;
    Settings.FlowControl.XonXoffOut = XonOut;
}

std::function<void(TComPortSettings&)> CustomRate(std::int32_t Rate) {
    return [Rate](TComPortSettings& s) {
        s.BaudRate = brCustom;
        s.CustomBaudRate = Rate;
    };
}

const TReadCase ReadCases[] = {
    {"port as written", "[ComPort]\nPort=com3\n", [](auto& s) { s.Port = "com3"; }},
    {"port with blanks", "[ComPort]\nPort =  /dev/ttyUSB0 \n",
     [](auto& s) { s.Port = "/dev/ttyUSB0"; }},
    {"empty port", "[ComPort]\nPort=\n", [](auto& s) { s.Port = ""; }},
    {"port in UTF-8", "[ComPort]\nPort=/dev/serial/by-id/\xC3\xBC\n",
     [](auto& s) { s.Port = QStringLiteral("/dev/serial/by-id/\u00FC"); }},
    {"baud rate held", "[ComPort]\nBaudRate=9600\n", [](auto& s) { s.BaudRate = br9600; }},
    {"baud rate unrecognised", "[ComPort]\nBaudRate=19201\n", [](auto& s) { s.BaudRate = br9600; }},
    {"custom rate decimal", "[ComPort]\nBaudRate=custom\nCustomBaudRate=250000\n",
     CustomRate(250000)},
    {"custom rate with plus", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=+300\n", CustomRate(300)},
    {"custom rate 0x", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=0x1F4\n", CustomRate(500)},
    {"custom rate 0X lower digits", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=0X1f4\n",
     CustomRate(500)},
    {"custom rate $", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=$1f4\n", CustomRate(500)},
    {"custom rate largest", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=$7FFFFFFF\n",
     CustomRate(2147483647)},
    {"custom rate missing", "[ComPort]\nBaudRate=Custom\n", CustomRate(9600)},
    {"custom rate empty", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=\n", CustomRate(9600)},
    {"custom rate not a number", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=fast\n",
     CustomRate(9600)},
    {"custom rate bare prefix", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=0x\n",
     CustomRate(9600)},
    {"custom rate sign behind prefix", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=$-10\n",
     CustomRate(9600)},
    {"custom rate two signs", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=+-10\n",
     CustomRate(9600)},
    {"custom rate trailing text", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=9600 baud\n",
     CustomRate(9600)},
    {"custom rate beyond 32 bits", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=2147483648\n",
     CustomRate(9600)},
    {"custom rate hex beyond 32 bits", "[ComPort]\nBaudRate=Custom\nCustomBaudRate=0x80000000\n",
     CustomRate(9600)},
    {"custom rate ignored for a listed rate", "[ComPort]\nBaudRate=9600\nCustomBaudRate=500\n",
     [](auto& s) { s.BaudRate = br9600; }},
    {"stop bits 1.5", "[ComPort]\nStopBits=1.5\n", [](auto& s) { s.StopBits = sbOne5StopBits; }},
    {"stop bits unrecognised", "[ComPort]\nStopBits=3\n",
     [](auto& s) { s.StopBits = sbOneStopBit; }},
    {"data bits 5", "[ComPort]\nDataBits=5\n", [](auto& s) { s.DataBits = dbFive; }},
    {"data bits unrecognised", "[ComPort]\nDataBits=9\n", [](auto& s) { s.DataBits = dbEight; }},
    {"parity even", "[ComPort]\nParity=Even\n", [](auto& s) { s.Parity.Bits = prEven; }},
    {"parity in capitals", "[ComPort]\nParity=SPACE\n", [](auto& s) { s.Parity.Bits = prSpace; }},
    {"parity bogus", "[ComPort]\nParity=Bogus\n", [](auto& s) { s.Parity.Bits = prNone; }},
    {"flow control hardware", "[ComPort]\nFlowControl=Hardware\n",
     [](auto& s) { SetFlow(s, rtsHandshake, true, false, false); }},
    {"flow control software", "[ComPort]\nFlowControl=software\n",
     [](auto& s) { SetFlow(s, rtsDisable, false, true, true); }},
    {"flow control none", "[ComPort]\nFlowControl=None\n",
     [](auto& s) { SetFlow(s, rtsDisable, false, false, false); }},
    {"flow control custom", "[ComPort]\nFlowControl=Custom\n", [](auto&) {}},
    {"flow control unrecognised", "[ComPort]\nFlowControl=RTS\n", [](auto&) {}},
    {"unknown keys only", "[ComPort]\nUnknown=1\n", [](auto&) {}},
    {"no ComPort section",
     "[Other]\nPort=COM9\nBaudRate=Custom\nCustomBaudRate=500\nStopBits=1\nDataBits=8\n"
     "Parity=None\nFlowControl=None\n",
     [](auto&) {}},
    {"every key, CRLF, blanks, other case",
     "[COMPORT]\r\n port = COM3 \r\nbaudrate=115200\r\nSTOPBITS=1\r\nDataBits= 8\r\n"
     "Parity =even\r\nFlowControl = HARDWARE \r\n",
     [](auto& s) {
         s.Port = "COM3";
         s.BaudRate = br115200;
         s.StopBits = sbOneStopBit;
         s.DataBits = dbEight;
         s.Parity.Bits = prEven;
         SetFlow(s, rtsHandshake, true, false, false);
     }},
};

TEST_F(ComPortSettingsTest, ReadAppliesEachKey) {
    for (const TReadCase& row : ReadCases) {
        SCOPED_TRACE(row.Name);
        Put(row.Text);
        TComPortSettings settings = StartSettings();
        settings.ReadSettingsFile(Section, Path());
        TComPortSettings expected = StartSettings();
        row.Change(expected);
        ExpectSameSettings(settings, expected);
    }
}

TEST_F(ComPortSettingsTest, MissingFileChangesNothing) {
    TComPortSettings settings = StartSettings();
    settings.ReadSettingsFile(Section, Path());
    ExpectSameSettings(settings, StartSettings());
}

// A hand-edited "Custom" leaves the window's flags as they are, all off, so the next write
// stores what the line really uses.
TEST_F(ComPortSettingsTest, CustomFlowControlIsWrittenBackAsTheFlagsStand) {
    Put("[ComPort]\nPort=COM3\nBaudRate=19200\nStopBits=1\nDataBits=8\nParity=None\n"
        "FlowControl=Custom\n");
    TComPortSettings settings = WindowSettings();
    settings.ReadSettingsFile(Section, Path());
    settings.WriteSettingsFile(Section, Path());
    EXPECT_EQ(Contents(), "[ComPort]\nPort=COM3\nBaudRate=19200\nStopBits=1\nDataBits=8\n"
                          "Parity=None\nFlowControl=None\n");
}

// One member of one enumeration: how to set it, and what of the settings shows it.
struct TMemberRow {
    std::string Name;
    std::function<void(TComPortSettings&)> Set;
    std::string (*Shown)(const TComPortSettings&);
};

template <std::size_t Count>
void AddMembers(std::vector<TMemberRow>& Rows, const char* Key,
                const std::array<const char*, Count>& Texts, void (*Set)(TComPortSettings&, int),
                std::string (*Shown)(const TComPortSettings&)) {
    for (std::size_t ordinal = 0; ordinal < Count; ++ordinal) {
        Rows.push_back({std::string(Key) + "=" + Texts[ordinal],
                        [Set, ordinal](TComPortSettings& S) { Set(S, static_cast<int>(ordinal)); },
                        Shown});
    }
}

std::vector<TMemberRow> EveryStoredMember() {
    std::vector<TMemberRow> rows;
    AddMembers(
        rows, "BaudRate", BaudRateNames,
        [](TComPortSettings& S, int Ordinal) {
            S.BaudRate = static_cast<TBaudRate>(Ordinal);
            S.CustomBaudRate = 76800;
        },
        [](const TComPortSettings& S) {
            return std::to_string(S.BaudRate) + " at " +
                   std::to_string(BaudRateValue(S.BaudRate, S.CustomBaudRate));
        });
    AddMembers(
        rows, "StopBits", StopBitsTexts,
        [](TComPortSettings& S, int Ordinal) { S.StopBits = static_cast<TStopBits>(Ordinal); },
        [](const TComPortSettings& S) { return std::to_string(S.StopBits); });
    AddMembers(
        rows, "DataBits", DataBitsTexts,
        [](TComPortSettings& S, int Ordinal) { S.DataBits = static_cast<TDataBits>(Ordinal); },
        [](const TComPortSettings& S) { return std::to_string(S.DataBits); });
    AddMembers(
        rows, "Parity", ParityBitsTexts,
        [](TComPortSettings& S, int Ordinal) { S.Parity.Bits = static_cast<TParityBits>(Ordinal); },
        [](const TComPortSettings& S) { return std::to_string(S.Parity.Bits); });
    return rows;
}

// Each member written reads back as itself, so no two texts of a type collide.
TEST_F(ComPortSettingsTest, EveryMemberReadsBackAsWritten) {
    for (const TMemberRow& row : EveryStoredMember()) {
        SCOPED_TRACE(row.Name);
        TComPortSettings written = WindowSettings();
        row.Set(written);
        written.WriteSettingsFile(Section, Path());
        TComPortSettings read = StartSettings();
        read.ReadSettingsFile(Section, Path());
        EXPECT_EQ(row.Shown(read), row.Shown(written));
    }
}

TEST(BaudRateValueTest, EveryRateIsTheNumberItsTextNames) {
    for (int rate = br110; rate <= br256000; ++rate) {
        SCOPED_TRACE(BaudRateNames[rate]);
        EXPECT_EQ(BaudRateValue(static_cast<TBaudRate>(rate), 1), std::atoi(BaudRateNames[rate]));
    }
    EXPECT_EQ(BaudRateValue(br19200, 1), 19200);
    EXPECT_EQ(BaudRateValue(brCustom, 31250), 31250);
}

TEST(FlowControlSummaryTest, SummaryOfTheFourFlags) {
    struct TCase {
        const char* Name;
        TRTSFlowControl Rts;
        bool Cts, XonIn, XonOut, Dsr;
        TDTRFlowControl Dtr;
        TFlowControl Expected;
    };
    const TCase cases[] = {
        {"none", rtsDisable, false, false, false, false, dtrDisable, fcNone},
        {"none whatever DSR and DTR", rtsDisable, false, false, false, true, dtrHandshake, fcNone},
        {"hardware", rtsHandshake, true, false, false, false, dtrDisable, fcHardware},
        {"hardware with DSR", rtsHandshake, true, false, false, true, dtrEnable, fcHardware},
        {"hardware with XON in", rtsHandshake, true, true, false, false, dtrDisable, fcCustom},
        {"RTS handshake without CTS", rtsHandshake, false, false, false, false, dtrDisable,
         fcCustom},
        {"software", rtsDisable, false, true, true, false, dtrDisable, fcSoftware},
        {"software with RTS on", rtsEnable, false, true, true, false, dtrDisable, fcCustom},
        {"software with CTS", rtsDisable, true, true, true, false, dtrDisable, fcCustom},
        {"XON out only", rtsDisable, false, false, true, false, dtrDisable, fcCustom},
        {"CTS only", rtsDisable, true, false, false, false, dtrDisable, fcCustom},
        {"RTS toggle", rtsToggle, false, false, false, false, dtrDisable, fcCustom},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        TComPortSettings settings;
        SetFlow(settings, row.Rts, row.Cts, row.XonIn, row.XonOut);
        settings.FlowControl.OutDSRFlow = row.Dsr;
        settings.FlowControl.ControlDTR = row.Dtr;
        EXPECT_EQ(settings.FlowControlSummary(), row.Expected);
    }
}

TEST(FlowControlSummaryTest, AppliedSummaryReadsBackAndSparesDsrAndDtr) {
    for (const TFlowControl summary : {fcHardware, fcSoftware, fcNone}) {
        SCOPED_TRACE(FlowControlTexts[summary]);
        TComPortSettings settings = StartSettings();
        settings.FlowControl.OutCTSFlow = true;
        settings.FlowControl.XonXoffOut = true;
        settings.ApplyFlowControlSummary(summary);
        EXPECT_EQ(settings.FlowControlSummary(), summary);
        EXPECT_TRUE(settings.FlowControl.OutDSRFlow);
        EXPECT_EQ(settings.FlowControl.ControlDTR, dtrEnable);
    }
}

void ExpectFailure(const std::function<void()>& Action, const char* Message) {
    try {
        Action();
        ADD_FAILURE() << "no failure, expected " << Message;
    } catch (const EComPort& failure) {
        EXPECT_STREQ(failure.what(), Message);
    }
}

TEST_F(ComPortSettingsTest, WriteFailureNamesThePort) {
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QFileInfo(Path()).fileName()));
    TComPortSettings settings = WindowSettings();
    settings.Port = QStringLiteral("/dev/ttyUSB0");
    ExpectFailure([&] { settings.WriteSettingsFile(Section, Path()); },
                  "/dev/ttyUSB0 Error: Failed to store settings");
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

// The file-size limit stops the write in the middle: the file stays as it was, whole, with
// nothing left beside it.
TEST_F(ComPortSettingsTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    const QByteArray before =
        "; kept by hand\n[ComPort]\nPort=COM1\nBaudRate=19200\n" + QByteArray(200, ';') + "\n";
    Put(before);
    TComPortSettings settings = WindowSettings();
    settings.Port = QStringLiteral("/dev/serial/by-id/usb-0403_6001-if00-port0");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Past 64 bytes a write fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            settings.WriteSettingsFile(Section, Path());
            ::_exit(0);
        } catch (const EComPort&) {
            ::_exit(1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << "0: the write succeeded; 2: another failure";
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(Path()).fileName()});
}

TEST_F(ComPortSettingsTest, WriteIntoMissingDirectoryFails) {
    const TComPortSettings settings = WindowSettings();
    ExpectFailure([&] { settings.WriteSettingsFile(Section, FDir.filePath("gone/x.ini")); },
                  "COM1 Error: Failed to store settings");
}

// A name that would break the file's lines, or that would read back without the blanks around
// it, is refused, and nothing of the file is lost.
TEST_F(ComPortSettingsTest, PortThatCannotBeStoredLeavesTheFileAlone) {
    const QByteArray before = "[ComPort]\nPort=COM1\nBaudRate=19200\n";
    for (const char* port : {"COM3\n[Other]", " tty1", "tty1 "}) {
        SCOPED_TRACE(port);
        Put(before);
        TComPortSettings settings = WindowSettings();
        settings.Port = QString::fromUtf8(port);
        ExpectFailure([&] { settings.WriteSettingsFile(Section, Path()); },
                      (std::string(port) + " Error: Failed to store settings").c_str());
        EXPECT_EQ(Contents(), before);
    }
}

TEST_F(ComPortSettingsTest, ReadFailureNamesThePortAndChangesNothing) {
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QFileInfo(Path()).fileName()));
    TComPortSettings settings = StartSettings();
    ExpectFailure([&] { settings.ReadSettingsFile(Section, Path()); },
                  "COM1 Error: Failed to load settings");
    ExpectSameSettings(settings, StartSettings());
}

} // namespace
