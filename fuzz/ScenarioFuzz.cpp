// The scenario file parser on any text: every error names its line (one that is in the text),
// and the field when a field is wrong; checked first or played as it is read, cut into reads
// of any size, a text gives the same error at the same line; a text that passes the check
// plays to the end and gives only frames with the sync byte and their checksum.

#include "Crc8.h"
#include "FrameAssembler.h"
#include "MemoryInput.h"
#include "PanelClock.h"
#include "Require.h"
#include "ScenarioPlayer.h"
#include "StatusDecoder.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

constexpr int MaxFrames = 300;
// Frames whose bytes are checked and decoded; the rest are played to reach the error, if any:
// a line's repeats after the first few are alike.
constexpr int CheckedFrames = 40;

// The error names a line of Text, and what is wrong in words that name the field at fault.
void RequireNamedError(const QString& Error, const QByteArray& Text) {
    if (Error == QLatin1String("no scenario lines (one JSON object a line)")) {
        return;
    }
    static const QRegularExpression form(QStringLiteral("^line ([1-9][0-9]*): (.+)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(Error);
    Require(match.hasMatch(), "an error starts with its line number");
    const QList<QByteArray> lines = Text.split('\n');
    const qsizetype number = match.captured(1).toLongLong();
    Require(number >= 1 && number <= lines.size(), "the line is in the text");
    const QString what = match.captured(2);
    const QByteArray line = lines[number - 1].trimmed();
    if (what.startsWith(QLatin1String("not JSON: ")) ||
        what == QLatin1String("expected a JSON object {...}") ||
        what.startsWith(QLatin1String("longer than "))) {
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    Require(!object.isEmpty(), "a field error is on a line that holds an object");
    static const QRegularExpression named(
        QStringLiteral("^(?:unknown field \"(.*)\"|field \"(.*)\" given twice|([a-z_0-9]+): .+|"
                       "zone [1-6] is both in zone_short and zone_open)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch field = named.match(what);
    Require(field.hasMatch(), "an error on a line names what is wrong with the field");
    for (int group = 1; group <= 3; ++group) {
        if (field.hasCaptured(group)) {
            Require(object.contains(field.captured(group)), "the field named is on the line");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider input(Data, Size);
    const std::size_t maxRead = input.ConsumeIntegralInRange<std::size_t>(1, 70'000);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QByteArray text(bytes.data(), static_cast<qsizetype>(bytes.size()));
    static const TStatusFields initial =
        TScenarioPlayer::InitialFields(*TPanelClock::Parse(QStringLiteral("2024-01-01T12:00:00")));

    TMemoryInput checkedInput(text);
    TScenarioPlayer checked(initial, false, checkedInput);
    const bool good = checked.Check();
    Require(good == checked.Error().isEmpty(), "a failed check says why");
    if (!good) {
        RequireNamedError(checked.Error(), text);
    }

    // Played as it is read, as from a FIFO: the same error, after the frames before it.
    TMemoryInput streamedInput(text, maxRead);
    TScenarioPlayer streamed(initial, false, streamedInput);
    static const TStatusDecoder decoder;
    static TStatusTexts texts;
    TSourceFrame frame;
    int frames = 0;
    while (frames < MaxFrames && streamed.Next(frame)) {
        if (++frames > CheckedFrames) {
            continue;
        }
        const auto wire = frame.Fields.ToFrame();
        Require(wire[0] == TFrameAssembler::FRAME_SYNC, "a frame starts with the sync byte");
        Require(Crc8(wire.data(), TFrameAssembler::CHECKSUM_LENGTH) == wire[79],
                "a frame carries its checksum");
        Require(TStatusFields::Parse(wire.data()).ToFrame() == wire,
                "a frame reads back to its own fields");
        decoder.Decode(wire.data(), texts);
    }
    if (frames < MaxFrames) {
        Require(streamed.Error() == checked.Error(),
                "played as it is read, the error of the check");
    } else {
        Require(streamed.Error().isEmpty(), "no error while frames go out");
    }
    return 0;
}
