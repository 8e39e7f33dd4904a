// The decoder's output for any frame: every text is valid UTF-8; each frame's JSON line, the
// timeline's lines and the spreadsheet rows are single lines of valid UTF-8, the JSON lines valid
// JSON objects, every row as many fields as the header.

#include "Crc8.h"
#include "FrameAssembler.h"
#include "JsonSyntax.h"
#include "Require.h"
#include "StatusCsv.h"
#include "StatusDecoder.h"
#include "StatusFields.h"
#include "StatusJson.h"
#include "Timeline.h"

#include <QByteArrayView>

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t StatusBytes = TFrameAssembler::FRAME_SIZE - 2;
// Two frames show both kinds of timeline line, the whole state and its changes.
constexpr int MaxFrames = 2;

bool IsUtf8(std::string_view Text) {
    return QByteArrayView(Text.data(), static_cast<qsizetype>(Text.size())).isValidUtf8();
}

// Each line of Out, which must end with a line feed, is a JSON object in UTF-8.
void RequireJsonObjectLines(const std::string& Out, const char* Property) {
    Require(Out.empty() || Out.back() == '\n', "output ends with a line feed");
    const std::string_view text = Out;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = text.find('\n', begin);
        const std::string_view line = text.substr(begin, end - begin);
        Require(IsUtf8(line) && TJsonSyntax::IsObject(line), Property);
        begin = end + 1;
    }
}

// Every record of a CSV text (RFC 4180 quoting, records ended by a line feed) has as many fields
// as the first; a broken quote is a broken property.
RXP4417_CHECKER void RequireWholeCsvRows(const std::string& Csv) {
    int firstCount = 0;
    int fields = 1;
    bool quoted = false;
    bool fieldStart = true;
    for (std::size_t i = 0; i < Csv.size(); ++i) {
        const char c = Csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < Csv.size() && Csv[i + 1] == '"') {
                ++i;
            } else if (c == '"') {
                quoted = false;
                Require(i + 1 < Csv.size() && (Csv[i + 1] == ',' || Csv[i + 1] == '\n'),
                        "a quoted field ends at its closing quote");
            }
            continue;
        }
        if (c == '"') {
            Require(fieldStart, "a quote opens a field");
            quoted = true;
        } else if (c == ',') {
            ++fields;
        } else if (c == '\n') {
            firstCount = firstCount == 0 ? fields : firstCount;
            Require(fields == firstCount, "each row has the header's fields");
            fields = 1;
        } else {
            Require(c != '\r', "a line break only inside quotes");
        }
        fieldStart = c == ',' || c == '\n';
    }
    Require(!quoted && fieldStart, "the spreadsheet ends with a whole record");
}

void RequireUtf8Texts(const TStatusTexts& Texts) {
    for (const std::string* text :
         {&Texts.Time, &Texts.Temperature, &Texts.ModemState, &Texts.GsmLevel, &Texts.Voltage,
          &Texts.TimeToEndOperation, &Texts.EventsInLog, &Texts.State, &Texts.Group1, &Texts.Group2,
          &Texts.Balance}) {
        Require(IsUtf8(*text), "every text is valid UTF-8");
    }
    for (const TZoneTexts& zone : Texts.Zones) {
        for (const std::string* text : {&zone.State, &zone.Alarm, &zone.Masked, &zone.Voltage}) {
            Require(IsUtf8(*text), "every text is valid UTF-8");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider input(Data, Size);
    // Each input makes one of the three outputs, so that an input costs a third of what making
    // all three would; every property is checked on the inputs of its output.
    enum class TOutput { Frames, Timeline, Csv };
    const TOutput output =
        input.PickValueInArray({TOutput::Frames, TOutput::Timeline, TOutput::Csv});
    // A decoder makes its tables of texts once; each input picks one made before it.
    static const TStatusDecoder pointDecoder(".");
    static const TStatusDecoder commaDecoder(",");
    static const TStatusDecoder arabicDecoder("\u066b");
    const TStatusDecoder& decoder =
        output == TOutput::Csv
            ? pointDecoder
            : *input.PickValueInArray({&pointDecoder, &commaDecoder, &arabicDecoder});
    TTimeline timeline({[] { return std::string("2026-01-01T00:00:00.000+00:00"); },
                        [] { return std::chrono::steady_clock::time_point(); }});
    // Kept from one input to the next, so that their room is not made again for each.
    static std::string lines;
    static TStatusTexts texts;
    static const std::string header = [] {
        std::string text;
        AppendStatusCsvHeader(text);
        return text;
    }();
    lines = output == TOutput::Csv ? header : std::string();
    TLinkCounts link;
    for (int i = 0; i < MaxFrames && input.remaining_bytes() > 0; ++i) {
        std::array<std::uint8_t, TFrameAssembler::FRAME_SIZE> frame = {};
        frame[0] = TFrameAssembler::FRAME_SYNC;
        const std::vector<std::uint8_t> status = input.ConsumeBytes<std::uint8_t>(StatusBytes);
        std::copy(status.begin(), status.end(), frame.begin() + 1);
        frame[79] = Crc8(frame.data(), TFrameAssembler::CHECKSUM_LENGTH);

        decoder.Decode(frame.data(), texts);
        RequireUtf8Texts(texts);
        Require(texts.Troubles < 1024, "ten trouble bits");
        switch (output) {
        case TOutput::Frames:
            AppendStatusJson(lines, texts);
            break;
        case TOutput::Timeline:
            link.CrcErrors += input.ConsumeIntegralInRange<int>(0, 3);
            timeline.AddFrame(texts, link, lines);
            if (input.ConsumeBool()) {
                timeline.AddSilence(input.ConsumeFloatingPointInRange<double>(0, 1e6), link, lines);
            }
            break;
        case TOutput::Csv: {
            const TLineStamp stamp = {"2026-01-01T00:00:00.000+00:00",
                                      input.ConsumeBool()
                                          ? std::optional(input.ConsumeIntegral<std::uint64_t>())
                                          : std::nullopt};
            AppendStatusCsvRow(lines, stamp, TStatusFields::Parse(frame.data()), texts);
            break;
        }
        }
    }
    switch (output) {
    case TOutput::Frames:
        RequireJsonObjectLines(lines, "each frame's line is a JSON object in UTF-8");
        break;
    case TOutput::Timeline:
        timeline.AddLinkHealth(link, lines);
        RequireJsonObjectLines(lines, "each timeline line is a JSON object in UTF-8");
        break;
    case TOutput::Csv:
        Require(IsUtf8(lines), "the spreadsheet is valid UTF-8");
        RequireWholeCsvRows(lines);
        break;
    }
    return 0;
}
