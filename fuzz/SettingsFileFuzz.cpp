// The settings file, hand-edited in any way: writing the settings the monitor owns and reading
// them back gives the written values; every line the writer does not own is kept byte for byte;
// a value is refused exactly when it could not be read back, and a refusal leaves the file as
// it was.

#include "ComPortErrors.h"
#include "ComPortSettings.h"
#include "Require.h"
#include "SmallFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("ComPort");

struct TLine {
    std::string Content; // without its line ending
    std::string Ending;  // "\n", "\r\n", or none for a last line without one
    bool operator==(const TLine&) const = default;
};

std::vector<TLine> SplitLines(const std::string& Text) {
    std::vector<TLine> lines;
    std::size_t begin = 0;
    while (begin < Text.size()) {
        const std::size_t newline = Text.find('\n', begin);
        if (newline == std::string::npos) {
            lines.push_back({Text.substr(begin), ""});
            break;
        }
        const bool crlf = newline > begin && Text[newline - 1] == '\r';
        const std::size_t end = crlf ? newline - 1 : newline;
        lines.push_back({Text.substr(begin, end - begin), crlf ? "\r\n" : "\n"});
        begin = newline + 1;
    }
    return lines;
}

// The INI rules, written out apart from the writer: blanks are the ASCII white space, names
// match without regard to the case of ASCII letters.
bool IsBlank(char C) {
    return C == ' ' || (C >= '\t' && C <= '\r');
}

std::string_view Trimmed(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front())) {
        Text.remove_prefix(1);
    }
    while (!Text.empty() && IsBlank(Text.back())) {
        Text.remove_suffix(1);
    }
    return Text;
}

bool SameName(std::string_view A, std::string_view B) {
    const auto lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
    if (A.size() != B.size()) {
        return false;
    }
    for (std::size_t i = 0; i < A.size(); ++i) {
        if (lower(A[i]) != lower(B[i])) {
            return false;
        }
    }
    return true;
}

std::optional<std::string_view> SectionName(std::string_view Content) {
    const std::string_view text = Trimmed(Content);
    const std::size_t close = text.find(']');
    if (text.empty() || text.front() != '[' || close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trimmed(text.substr(1, close - 1));
}

std::optional<std::string_view> KeyName(std::string_view Content) {
    const std::string_view text = Trimmed(Content);
    if (text.empty() || text.front() == ';' || text.front() == '#' || SectionName(Content)) {
        return std::nullopt;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0 ||
        Trimmed(text.substr(0, equals)).empty()) {
        return std::nullopt;
    }
    return Trimmed(text.substr(0, equals));
}

void WriteAll(const std::string& Path, const std::string& Text) {
    const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written =
        fd >= 0 && ::write(fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
    Require(fd >= 0 && ::close(fd) == 0 && written, "the old file is put in place");
}

const std::string& FilePath() {
    static const std::string path = [] {
        char folder[] = "/dev/shm/rxp4417-fuzz-settings-XXXXXX";
        Require(mkdtemp(folder) != nullptr, "a scratch folder");
        return std::string(folder) + "/rxp4417-monitor.ini";
    }();
    return path;
}

template <typename TEnum, std::size_t Count>
TEnum PickMember(FuzzedDataProvider& Input, const std::array<const char*, Count>&) {
    return static_cast<TEnum>(Input.ConsumeIntegralInRange<int>(0, static_cast<int>(Count) - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider input(Data, Size);
    TComPortSettings written;
    const std::string portBytes = input.ConsumeRandomLengthString(64);
    written.Port = QFile::decodeName(QByteArray::fromStdString(portBytes));
    written.BaudRate = PickMember<TBaudRate>(input, BaudRateNames);
    written.CustomBaudRate = input.ConsumeIntegral<std::int32_t>();
    written.StopBits = PickMember<TStopBits>(input, StopBitsTexts);
    written.DataBits = PickMember<TDataBits>(input, DataBitsTexts);
    written.Parity.Bits = PickMember<TParityBits>(input, ParityBitsTexts);
    written.FlowControl.ControlRTS =
        static_cast<TRTSFlowControl>(input.ConsumeIntegralInRange<int>(0, 3));
    written.FlowControl.OutCTSFlow = input.ConsumeBool();
    written.FlowControl.XonXoffIn = input.ConsumeBool();
    written.FlowControl.XonXoffOut = input.ConsumeBool();
    const bool hadFile = input.ConsumeBool();
    const std::string old = input.ConsumeRemainingBytesAsString();

    const std::string& path = FilePath();
    if (hadFile) {
        WriteAll(path, old);
    } else {
        std::remove(path.c_str());
    }
    const std::string before = hadFile ? old : std::string();

    const QByteArray port = QFile::encodeName(written.Port);
    const bool readsBack = !port.contains('\n') && !port.contains('\r') &&
                           Trimmed(std::string_view(port.constData(), port.size())).size() ==
                               static_cast<std::size_t>(port.size());
    bool stored = true;
    try {
        written.WriteSettingsFile(Section, QString::fromStdString(path));
    } catch (const EComPort&) {
        stored = false;
    }
    const std::string after = TSmallFile::Read(path, TSmallFile::SettingsLimit).Text;
    Require(stored == readsBack, "a port name is refused exactly when it would not read back");
    if (!stored) {
        Require(after == before, "a refusal leaves the file as it was");
        return 0;
    }

    // Every line of the old file but the first line of each key written, in the first section
    // of the name, is in the new file in the same order, byte for byte.
    std::vector<std::string_view> keys = {"Port",     "BaudRate", "StopBits",
                                          "DataBits", "Parity",   "FlowControl"};
    if (written.BaudRate == brCustom) {
        keys.push_back("CustomBaudRate");
    }
    const std::vector<TLine> oldLines = SplitLines(before);
    std::vector<bool> replaced(oldLines.size(), false);
    bool sectionFound = false;
    for (std::size_t i = 0; i < oldLines.size() && !sectionFound; ++i) {
        const auto name = SectionName(oldLines[i].Content);
        if (!name || !SameName(*name, "ComPort")) {
            continue;
        }
        sectionFound = true;
        std::vector<bool> keyDone(keys.size(), false);
        for (std::size_t j = i + 1; j < oldLines.size() && !SectionName(oldLines[j].Content); ++j) {
            const auto key = KeyName(oldLines[j].Content);
            for (std::size_t k = 0; key && k < keys.size(); ++k) {
                if (!keyDone[k] && SameName(*key, keys[k])) {
                    keyDone[k] = replaced[j] = true;
                    break;
                }
            }
        }
    }
    const std::vector<TLine> newLines = SplitLines(after);
    std::size_t added = 0;
    std::size_t next = 0; // the next old line to find
    const auto skipReplaced = [&] {
        while (next < oldLines.size() && replaced[next]) {
            ++next;
        }
    };
    skipReplaced();
    for (const TLine& line : newLines) {
        // A last line that had no ending may have been given one, and nothing else.
        const std::string whole = line.Content + line.Ending;
        const bool kept = next < oldLines.size() &&
                          (line == oldLines[next] ||
                           (next + 1 == oldLines.size() && oldLines[next].Ending.empty() &&
                            (whole == oldLines[next].Content + "\n" ||
                             whole == oldLines[next].Content + "\r\n")));
        if (kept) {
            ++next;
            skipReplaced();
            continue;
        }
        const auto key = KeyName(line.Content);
        const auto header = SectionName(line.Content);
        Require((key && std::find_if(keys.begin(), keys.end(),
                                     [&](std::string_view Key) { return SameName(*key, Key); }) !=
                            keys.end()) ||
                    (header && !sectionFound && SameName(*header, "ComPort")),
                "the new file adds only the keys written and their section");
        ++added;
    }
    Require(next == oldLines.size(), "every line not owned is kept, byte for byte, in order");
    Require(added == keys.size() + (sectionFound ? 0 : 1), "each key written once");

    TComPortSettings read;
    read.Port = QStringLiteral("not the port");
    read.BaudRate = written.BaudRate == br110 ? br300 : br110;
    read.CustomBaudRate = ~written.CustomBaudRate;
    read.StopBits = written.StopBits == sbTwoStopBits ? sbOneStopBit : sbTwoStopBits;
    read.DataBits = written.DataBits == dbFive ? dbSix : dbFive;
    read.Parity.Bits = written.Parity.Bits == prMark ? prSpace : prMark;
    read.ReadSettingsFile(Section, QString::fromStdString(path));
    Require(read.Port == written.Port, "the port reads back");
    Require(read.BaudRate == written.BaudRate, "the baud rate reads back");
    Require(written.BaudRate != brCustom || read.CustomBaudRate == written.CustomBaudRate,
            "a custom rate reads back");
    Require(read.StopBits == written.StopBits && read.DataBits == written.DataBits &&
                read.Parity.Bits == written.Parity.Bits,
            "the stop bits, data bits and parity read back");
    if (written.FlowControlSummary() != fcCustom) {
        Require(read.FlowControl.ControlRTS == written.FlowControl.ControlRTS &&
                    read.FlowControl.OutCTSFlow == written.FlowControl.OutCTSFlow &&
                    read.FlowControl.XonXoffIn == written.FlowControl.XonXoffIn &&
                    read.FlowControl.XonXoffOut == written.FlowControl.XonXoffOut,
                "the flow control reads back");
    }
    return 0;
}
