// The decoder's output for any frame: every text is valid UTF-8; each frame's JSON line, the
// timeline's lines and the spreadsheet rows are single lines of valid UTF-8, the JSON lines valid
// JSON objects, every row as many fields as the header.

#include "Crc8.h"
#include "FrameAssembler.h"
#include "Require.h"
#include "StatusCsv.h"
#include "StatusDecoder.h"
#include "StatusFields.h"
#include "StatusJson.h"
#include "Timeline.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonDocument>
#include <QJsonParseError>

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t StatusBytes = TFrameAssembler::FRAME_SIZE - 2;
constexpr int MaxFrames = 8;

bool IsUtf8(const std::string& Text) {
    return QByteArrayView(Text.data(), static_cast<qsizetype>(Text.size())).isValidUtf8();
}

// Each line of Out, which must end with a line feed.
std::vector<std::string> Lines(const std::string& Out) {
    Require(Out.empty() || Out.back() == '\n', "output ends with a line feed");
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < Out.size()) {
        const std::size_t end = Out.find('\n', begin);
        lines.push_back(Out.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

void RequireJsonObjectLines(const std::string& Out, const char* Property) {
    for (const std::string& line : Lines(Out)) {
        Require(IsUtf8(line), Property);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(
            QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
        Require(error.error == QJsonParseError::NoError && document.isObject(), Property);
    }
}

// The fields of each record of a CSV text (RFC 4180 quoting, records ended by a line feed);
// a broken quote is a broken property.
std::vector<int> CsvFieldCounts(const std::string& Csv) {
    std::vector<int> counts;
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
            counts.push_back(fields);
            fields = 1;
        } else {
            Require(c != '\r', "a line break only inside quotes");
        }
        fieldStart = c == ',' || c == '\n';
    }
    Require(!quoted && fieldStart, "the spreadsheet ends with a whole record");
    return counts;
}

std::vector<std::string> TextsOf(const TStatusTexts& Texts) {
    std::vector<std::string> texts = {
        Texts.Time,        Texts.Temperature, Texts.ModemState,
        Texts.GsmLevel,    Texts.Voltage,     Texts.TimeToEndOperation,
        Texts.EventsInLog, Texts.State,       Texts.Group1,
        Texts.Group2,      Texts.Balance};
    for (const TZoneTexts& zone : Texts.Zones) {
        texts.insert(texts.end(), {zone.State, zone.Alarm, zone.Masked, zone.Voltage});
    }
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider input(Data, Size);
    // A decoder makes its tables of texts once; each input picks one made before it.
    static const TStatusDecoder pointDecoder(".");
    static const TStatusDecoder commaDecoder(",");
    static const TStatusDecoder arabicDecoder("\u066b");
    const TStatusDecoder& decoder =
        *input.PickValueInArray({&pointDecoder, &commaDecoder, &arabicDecoder});
    TTimeline timeline({[] { return std::string("2026-01-01T00:00:00.000+00:00"); },
                        [] { return std::chrono::steady_clock::time_point(); }});
    std::string frameLines;
    std::string timelineLines;
    std::string csv;
    AppendStatusCsvHeader(csv);
    TLinkCounts link;
    for (int i = 0; i < MaxFrames && input.remaining_bytes() > 0; ++i) {
        std::array<std::uint8_t, TFrameAssembler::FRAME_SIZE> frame = {};
        frame[0] = TFrameAssembler::FRAME_SYNC;
        const std::vector<std::uint8_t> status = input.ConsumeBytes<std::uint8_t>(StatusBytes);
        std::copy(status.begin(), status.end(), frame.begin() + 1);
        frame[79] = Crc8(frame.data(), TFrameAssembler::CHECKSUM_LENGTH);

        const TStatusTexts texts = decoder.Decode(frame.data());
        for (const std::string& text : TextsOf(texts)) {
            Require(IsUtf8(text), "every text is valid UTF-8");
        }
        Require(texts.Troubles < 1024, "ten trouble bits");
        AppendStatusJson(frameLines, texts);
        link.CrcErrors += input.ConsumeIntegralInRange<int>(0, 3);
        timeline.AddFrame(texts, link, timelineLines);
        if (input.ConsumeBool()) {
            timeline.AddSilence(input.ConsumeFloatingPointInRange<double>(0, 1e6), link,
                                timelineLines);
        }
        const TLineStamp stamp = {"2026-01-01T00:00:00.000+00:00",
                                  input.ConsumeBool()
                                      ? std::optional(input.ConsumeIntegral<std::uint64_t>())
                                      : std::nullopt};
        AppendStatusCsvRow(csv, stamp, TStatusFields::Parse(frame.data()),
                           pointDecoder.Decode(frame.data()));
    }
    timeline.AddLinkHealth(link, timelineLines);

    RequireJsonObjectLines(frameLines, "each frame's line is a JSON object in UTF-8");
    RequireJsonObjectLines(timelineLines, "each timeline line is a JSON object in UTF-8");
    Require(IsUtf8(csv), "the spreadsheet is valid UTF-8");
    const std::vector<int> fields = CsvFieldCounts(csv);
    for (const int count : fields) {
        Require(count == fields.front(), "each row has the header's fields");
    }
    return 0;
}
