#include "LiveProgram.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Decoder = RXP4417_DECODE;
const std::string Python = RXP4417_PYTHON;
const std::string Simulator = RXP4417_SIM;

// Reads the decoder's JSON lines and its spreadsheet rows of the same capture and checks,
// row by row, that both say the same of every item. Prints the number of rows.
// argv: the JSON file, the CSV file, "timed" or "raw".
constexpr const char* CsvChecker = R"(
import csv, json, sys
lines = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
with open(sys.argv[2], encoding="utf-8", newline="") as f:
    rows = list(csv.reader(f))
header = rows.pop(0)
zone_items = [f"zone {n} {part}" for n in range(1, 7)
              for part in ("state", "alarm", "bypass", "voltage")]
assert header[:3] == ["pc_time", "capture_s", "panel_time"], header
assert header[3:27] == zone_items, header
assert header[27] == "trouble: Нет сигнала GSM" and header[36] == "trouble: Ошибка GPRS", header
assert header[37:] == ["temperature", "modem_state", "gsm_level", "supply_voltage",
                       "time_to_end", "events_in_log", "activity", "group1", "group2",
                       "balance"], header
assert len(rows) == len(lines), (len(rows), len(lines))
STATES = {"normal": "Норма", "short": "КЗ", "open": "Обрыв"}
GROUPS = {"armed": "Поставлена под охрану", "disarmed": "Снята с охраны"}
ACTIVITIES = {"": "", "gprs": "Отправка по GPRS", "service_sms": "Отправка служебного СМС",
              "voice_call": "Голосовой звонок"}
modem_names = {}
last_capture_s = 0.0
for number, (row, line) in enumerate(zip(rows, lines), 1):
    where = f"row {number}: {row}"
    assert len(row) == len(header), where
    assert row[0] != "", where
    if sys.argv[3] == "timed":
        assert float(row[1]) >= last_capture_s, where
        last_capture_s = float(row[1])
    else:
        assert row[1] == "", where
    date, clock = row[2].split(" ")
    year, month, day = date.split("-")
    assert line["time"] == f"{clock} {day}/{month}/{year}", where
    for zone in range(6):
        state, alarm, bypass, voltage = row[3 + 4 * zone:7 + 4 * zone]
        z = line["zones"][zone]
        assert STATES[state] == z["state"], where
        assert {"1": "Тревога", "0": ""}[alarm] == z["alarm"], where
        assert {"1": "Обход", "0": ""}[bypass] == z["bypass"], where
        assert voltage == z["voltage"], where
    troubles = sum(int(bit) << n for n, bit in enumerate(row[27:37]))
    assert troubles == line["troubles"], where
    (temperature, modem, gsm, supply, time_to_end, events, activity, group1, group2,
     balance) = row[37:]
    assert temperature == line["temperature"], where
    assert modem_names.setdefault(modem, line["modem_state"]) == line["modem_state"], where
    assert (int(modem) > 16) == line["modem_state"].startswith("#"), where
    assert gsm + "%" == line["gsm_level"], where
    assert supply == line["supply_voltage"], where
    assert time_to_end == line["time_to_end"], where
    assert events == line["events_in_log"], where
    if activity.startswith("user_sms "):
        expected = f"Отправка СМС пользователю [{activity[9:]}]"
    elif activity.startswith("access_sms "):
        expected = f"Отправка СМС доступа, тел [{activity[11:]}]"
    else:
        expected = ACTIVITIES[activity]
    assert expected == line["activity"], where
    assert GROUPS[group1] == line["group1"] and GROUPS[group2] == line["group2"], where
    assert balance == line["balance"], where
for number, name in (("0", "Рабочий режим"), ("16", "Инициализация GPRS"), ("200", "#200")):
    assert modem_names.get(number, name) == name, modem_names
print(len(rows))
)";

struct TCapture {
    std::string Path;
    std::string Kind; // as CsvChecker takes it
};

// Decodes Capture once as JSON lines and once as rows, and checks the two against each
// other. Returns the number of rows.
std::string CheckRowsAgainstJson(const TTempDir& Dir, const TCapture& Capture) {
    const std::string json = Dir.File("frames.jsonl");
    const TLiveProgram::TEnd jsonResult = TLiveProgram::Run(
        {Decoder, Capture.Path}, {.StandardOutput = QString::fromStdString(json)});
    EXPECT_EQ(jsonResult.Exit, 0) << jsonResult.Errors;

    const std::string csv = Dir.File("frames.csv");
    const TLiveProgram::TEnd csvResult = TLiveProgram::Run(
        {Decoder, "--csv", Capture.Path}, {.StandardOutput = QString::fromStdString(csv)});
    EXPECT_EQ(csvResult.Exit, 0) << csvResult.Errors;
    // The same frames: the JSON's statistics line, with the link's health after it.
    EXPECT_TRUE(
        csvResult.Errors.starts_with(jsonResult.Errors.substr(0, jsonResult.Errors.size() - 1)))
        << csvResult.Errors;

    const TLiveProgram::TEnd checked =
        TLiveProgram::Run({Python, "-c", CsvChecker, json, csv, Capture.Kind});
    EXPECT_EQ(checked.Exit, 0) << checked.Errors;
    return checked.Output;
}

TEST(DecodeCsv, RowsSayWhatTheJsonLinesSayOfEveryItem) {
    const TTempDir dir;
    // Two minutes of the demonstration, which goes through every zone state, trouble, kind
    // of activity and group state, on a noisy line.
    const std::string capture = dir.File("demo.capture");
    const TLiveProgram::TEnd made = TLiveProgram::Run(
        {Simulator, "--output", capture, "--timed", "--count", "140", "--interval", "50", "--seed",
         "14", "--corrupt", "0.05", "--garbage", "0.05"});
    ASSERT_EQ(made.Exit, 0) << made.Errors;
    const std::string rows = CheckRowsAgainstJson(dir, {capture, "timed"});
    // Some frames were lost to the faults, most came through.
    EXPECT_GE(std::stoi(rows), 100) << rows;
    EXPECT_LT(std::stoi(rows), 140) << rows;
}

TEST(DecodeCsv, TextsThatNeedQuotingAndNumbersOutOfTheTables) {
    const TTempDir dir;
    const std::string scenario = dir.Write("odd.jsonl", R"(
{"balance": "1\"2,3", "modem_state": 200, "temperature": null, "time_to_end": 255}
{"balance": "\"", "modem_state": 16, "temperature": -40, "log_begin": 10, "log_end": 5}
{"balance": "", "sms": {"access": 3}, "time_to_end": 1}
)");
    const std::string capture = dir.File("odd.bin");
    const TLiveProgram::TEnd made =
        TLiveProgram::Run({Simulator, "--scenario", scenario, "--output", capture});
    ASSERT_EQ(made.Exit, 0) << made.Errors;
    EXPECT_EQ(CheckRowsAgainstJson(dir, {capture, "raw"}), "3\n");
}

TEST(DecodeCsv, AnEmptyInputGivesTheHeaderAlone) {
    const TLiveProgram::TEnd result = TLiveProgram::Run({Decoder, "--csv"});
    EXPECT_EQ(result.Exit, 0);
    EXPECT_TRUE(result.Output.starts_with("pc_time,capture_s,panel_time,zone 1 state,"))
        << result.Output;
    EXPECT_TRUE(result.Output.ends_with(",group1,group2,balance\n")) << result.Output;
    EXPECT_EQ(result.Output.find('\n'), result.Output.size() - 1);
    EXPECT_EQ(result.Errors, "bytes=0 frames=0 valid=0 crc_errors=0 resyncs=0 skipped=0\n");
}

} // namespace
