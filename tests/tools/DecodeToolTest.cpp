#include "Crc8.h"
#include "LiveProgram.h"
#include "StatusFields.h"
#include "TempDir.h"
#include "TimedCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string Decoder = RXP4417_DECODE;
const std::string Python = RXP4417_PYTHON;
const std::string Simulator = RXP4417_SIM;
const std::string SourceDir = RXP4417_SOURCE_DIR;
const std::string SampleCapture = SourceDir + "/samples/sample-capture.bin";
const std::string SampleLines = SourceDir + "/samples/sample-capture.jsonl";
const std::string SampleStats = "bytes=1253 frames=16 valid=12\n";

std::vector<std::string> DecoderArgs(std::vector<std::string> Args) {
    Args.insert(Args.begin(), Decoder);
    return Args;
}

TLiveProgram::TEnd RunDecoder(std::vector<std::string> Args,
                              const std::string& Stdin = "/dev/null") {
    return TLiveProgram::Run(DecoderArgs(std::move(Args)),
                             {.StandardInput = QString::fromStdString(Stdin)});
}

TEST(DecodeTool, SampleCaptureGivesTheCommittedLines) {
    const TLiveProgram::TEnd result = RunDecoder({SampleCapture});
    EXPECT_EQ(result.Exit, 0);
    EXPECT_EQ(result.Output, ReadFile(SampleLines));
    EXPECT_EQ(result.Errors, SampleStats);
}

TEST(DecodeTool, ReadsStandardInputWithoutFileOrWithDash) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-"}}) {
        SCOPED_TRACE(args.empty() ? "no argument" : "dash");
        const TLiveProgram::TEnd result = RunDecoder(args, SampleCapture);
        EXPECT_EQ(result.Exit, 0);
        EXPECT_EQ(result.Output, ReadFile(SampleLines));
        EXPECT_EQ(result.Errors, SampleStats);
    }
}

TEST(DecodeTool, EmptyInputGivesNoLinesAndZeroCounts) {
    const TLiveProgram::TEnd result = RunDecoder({});
    EXPECT_EQ(result.Exit, 0);
    EXPECT_EQ(result.Output, "");
    EXPECT_EQ(result.Errors, "bytes=0 frames=0 valid=0\n");
}

TEST(DecodeTool, HelpPrintsTheUsage) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const TLiveProgram::TEnd result = RunDecoder({option});
        EXPECT_EQ(result.Exit, 0);
        EXPECT_TRUE(result.Output.starts_with("Usage: rxp4417-decode [OPTION]... [FILE]\n"))
            << result.Output;
        EXPECT_NE(result.Output.find("-h, --help"), std::string::npos);
        EXPECT_EQ(result.Errors, "");
    }
}

struct TFailureCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Message; // the first line on standard error
    bool TryHelp;        // a usage error: "Try 'rxp4417-decode --help'." follows the message
};

class DecodeToolFailure : public testing::TestWithParam<TFailureCase> {};

void PrintTo(const TFailureCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

TEST_P(DecodeToolFailure, ExitsWithStatus2AndSaysWhy) {
    const TTempDir workDir; // holds no file, so every name in it is missing
    const TLiveProgram::TEnd result = TLiveProgram::Run(
        DecoderArgs(GetParam().Args), {.WorkingDirectory = QString::fromStdString(workDir.Path())});
    EXPECT_EQ(result.Exit, 2);
    EXPECT_EQ(result.Output, "");
    EXPECT_EQ(result.Errors,
              GetParam().Message + (GetParam().TryHelp ? "Try 'rxp4417-decode --help'.\n" : ""));
}

const TFailureCase FailureCases[] = {
    {"missing_file",
     {"capture.bin"},
     "rxp4417-decode: cannot open capture.bin: No such file or directory\n",
     false},
    {"directory", {"."}, "rxp4417-decode: cannot read .: Is a directory\n", false},
    {"unknown_long_option", {"--bogus"}, "rxp4417-decode: unknown option '--bogus'\n", true},
    {"unknown_short_option", {"-x"}, "rxp4417-decode: unknown option '-x'\n", true},
    {"help_with_a_value", {"--help=yes"}, "rxp4417-decode: option '--help' takes no value\n", true},
    {"two_files", {"a.bin", "b.bin"}, "rxp4417-decode: more than one input file\n", true},
    {"empty_file_name", {""}, "rxp4417-decode: empty input file name\n", true},
    {"port_and_file",
     {"--port", "ttyUSB0", "a.bin"},
     "rxp4417-decode: --port reads the port; it takes no input file\n",
     true},
    {"port_empty", {"--port", ""}, "rxp4417-decode: --port needs a device\n", true},
    {"port_without_device", {"--port"}, "rxp4417-decode: option '--port' needs a value\n", true},
    {"record_to_standard_output",
     {"--record", "-", SampleCapture},
     "rxp4417-decode: --record needs a file (standard output carries the frames)\n",
     true},
    {"record_in_a_missing_directory",
     {"--record", "no/such/dir/panel.capture", SampleCapture},
     "rxp4417-decode: cannot create no/such/dir/panel.capture: No such file or directory\n",
     false},
    {"changes_and_csv",
     {"--changes", "--csv", SampleCapture},
     "rxp4417-decode: --changes and --csv are two different outputs; give one\n",
     true},
    {"silence_without_port",
     {"--changes", "--silence", "2", SampleCapture},
     "rxp4417-decode: --silence needs --port and --changes\n",
     true},
    {"silence_without_changes",
     {"--port", "ttyUSB0", "--silence", "2"},
     "rxp4417-decode: --silence needs --port and --changes\n",
     true},
    {"silence_not_a_number",
     {"--port", "ttyUSB0", "--changes", "--silence", "soon"},
     "rxp4417-decode: invalid --silence 'soon': give seconds above 0, at most 86400\n",
     true},
    {"silence_zero",
     {"--port", "ttyUSB0", "--changes", "--silence", "0"},
     "rxp4417-decode: invalid --silence '0': give seconds above 0, at most 86400\n",
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeToolFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<TFailureCase>& Info) {
                             return std::string(Info.param.Name);
                         });

TEST(DecodeTool, OutputThatCannotBeWrittenFails) {
    const TLiveProgram::TEnd result =
        TLiveProgram::Run(DecoderArgs({SampleCapture}), {.StandardOutput = "/dev/full"});
    EXPECT_EQ(result.Exit, 2);
    EXPECT_EQ(result.Errors, "rxp4417-decode: cannot write the output: No space left on device\n");
}

// The sample's lines with the voltages' decimal point replaced by a comma.
std::string WithCommaVoltages(const std::string& Lines) {
    static const std::regex voltage(R"re(("(?:voltage|supply_voltage)":"-?[0-9]+)\.([0-9]"))re");
    return std::regex_replace(Lines, voltage, "$1,$2");
}

struct TLocaleCase {
    const char* Name;
    std::vector<std::string> Environment;
    bool Comma;
};

class DecodeToolLocale : public testing::TestWithParam<TLocaleCase> {};

void PrintTo(const TLocaleCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

TEST_P(DecodeToolLocale, VoltagesUseTheLocalesSeparator) {
    // The test's environment without its locale, and the row's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANG") ||
            name == QLatin1String("LANGUAGE")) {
            environment.remove(name);
        }
    }
    environment.insert(QStringLiteral("LOCPATH"), QStringLiteral(RXP4417_TEST_LOCALES));
    for (const std::string& entry : GetParam().Environment) {
        const std::size_t equals = entry.find('=');
        environment.insert(QString::fromStdString(entry.substr(0, equals)),
                           QString::fromStdString(entry.substr(equals + 1)));
    }
    const TLiveProgram::TEnd result =
        TLiveProgram::Run(DecoderArgs({SampleCapture}), {.Environment = environment});
    EXPECT_EQ(result.Exit, 0);
    const std::string lines = ReadFile(SampleLines);
    const std::string commaLines = WithCommaVoltages(lines);
    ASSERT_NE(commaLines.find(R"("supply_voltage":"12,5")"), std::string::npos);
    EXPECT_EQ(result.Output, GetParam().Comma ? commaLines : lines);
    EXPECT_EQ(result.Errors, SampleStats);
}

const TLocaleCase LocaleCases[] = {
    {"c", {"LC_ALL=C"}, false},
    {"nothing_set", {}, false},
    {"lang_russian", {"LANG=ru_RU.UTF-8"}, true},
    {"lc_all_russian", {"LANG=C", "LC_ALL=ru_RU.UTF-8"}, true},
    {"lc_numeric_russian", {"LC_NUMERIC=ru_RU.UTF-8"}, true},
    {"lc_numeric_c_over_lang", {"LANG=ru_RU.UTF-8", "LC_NUMERIC=C"}, false},
    {"unknown_locale", {"LC_ALL=xx_XX.UTF-8"}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeToolLocale, testing::ValuesIn(LocaleCases),
                         [](const testing::TestParamInfo<TLocaleCase>& Info) {
                             return std::string(Info.param.Name);
                         });

TEST(SampleCaptureScript, ReproducesTheCommittedCapture) {
    const TTempDir dir;
    const std::string made = dir.File("capture.bin");
    const TLiveProgram::TEnd result =
        TLiveProgram::Run({Python, SourceDir + "/scripts/make-sample-capture.py", made});
    ASSERT_EQ(result.Exit, 0) << result.Errors;
    EXPECT_TRUE(ReadFile(made) == ReadFile(SampleCapture))
        << "samples/sample-capture.bin differs from what the script makes";
}

// Every line parses as JSON with the members in order and of the right type;
// prints the number of lines. argv: output file, first line's balance in hex.
constexpr const char* JsonChecker = R"(
import json, sys
KEYS = ["time", "zones", "troubles", "temperature", "modem_state", "gsm_level",
        "supply_voltage", "time_to_end", "events_in_log", "activity", "group1",
        "group2", "balance"]
ZONE_KEYS = ["state", "alarm", "bypass", "voltage"]
lines = open(sys.argv[1], "rb").read().decode("utf-8").split("\n")
assert lines.pop() == "", "the output does not end with a line feed"
for number, line in enumerate(lines, 1):
    value = json.loads(line)
    assert list(value) == KEYS, (number, list(value))
    assert type(value["troubles"]) is int and 0 <= value["troubles"] < 1024, number
    assert len(value["zones"]) == 6, number
    for zone in value["zones"]:
        assert list(zone) == ZONE_KEYS, (number, zone)
        assert all(type(text) is str for text in zone.values()), (number, zone)
    assert all(type(value[key]) is str for key in KEYS[3:]), number
expected = bytes.fromhex(sys.argv[2]).decode("utf-8")
assert json.loads(lines[0])["balance"] == expected, json.loads(lines[0])["balance"]
print(len(lines))
)";

TEST(DecodeTool, OutputIsValidJsonWhateverTheFramesHold) {
    std::vector<std::uint8_t> capture;
    TStatusFields awkward;
    awkward.BalanceLength = 7;
    awkward.BalanceText = {'"', '\\', '\n', 0x01, 0x1F, 0x7F, 0x00};
    const auto first = awkward.ToFrame();
    capture.insert(capture.end(), first.begin(), first.end());

    std::mt19937 random(4417);
    constexpr int RandomFrames = 2000;
    for (int i = 0; i < RandomFrames; ++i) {
        std::uint8_t frame[80];
        frame[0] = 0x49;
        for (int at = 1; at < 79; ++at) {
            frame[at] = static_cast<std::uint8_t>(random());
        }
        frame[79] = Crc8(frame, 79);
        capture.insert(capture.end(), frame, frame + 80);
        for (int noise = static_cast<int>(random() % 4); noise > 0; --noise) {
            const std::uint8_t value = static_cast<std::uint8_t>(random());
            capture.push_back(value == 0x49 ? 0 : value);
        }
    }
    const TTempDir dir;
    const std::string lines = dir.File("random.jsonl");
    const TLiveProgram::TEnd decoded =
        TLiveProgram::Run(DecoderArgs({dir.Write("random.bin", capture)}),
                          {.StandardOutput = QString::fromStdString(lines)});
    ASSERT_EQ(decoded.Exit, 0) << decoded.Errors;
    const std::string lineCount = std::to_string(RandomFrames + 1);
    EXPECT_TRUE(decoded.Errors.ends_with(" valid=" + lineCount + "\n")) << decoded.Errors;

    // The first frame's balance, "\\\n\x01\x1f\x7f\0 with its quote first, in UTF-8 hex.
    const TLiveProgram::TEnd checked =
        TLiveProgram::Run({Python, "-c", JsonChecker, lines, "225c0a011f7f00"});
    EXPECT_EQ(checked.Exit, 0) << checked.Errors;
    EXPECT_EQ(checked.Output, lineCount + "\n");
}

// The new options add the link's health to the statistics line.
const std::string SampleHealthStats =
    "bytes=1253 frames=16 valid=12 crc_errors=4 resyncs=2 skipped=23\n";

TEST(DecodeTool, ARecordingOfAFileDecodesAsTheFileDoes) {
    const TTempDir dir;
    const std::string recording = dir.File("sample.capture");
    const TLiveProgram::TEnd recorded = RunDecoder({"--record", recording, SampleCapture});
    EXPECT_EQ(recorded.Exit, 0);
    EXPECT_EQ(recorded.Output, ReadFile(SampleLines));
    EXPECT_EQ(recorded.Errors, SampleHealthStats);
    EXPECT_TRUE(ReadFile(recording).starts_with("RXP4417 timed capture 1\n"));

    const TLiveProgram::TEnd decoded = RunDecoder({recording});
    EXPECT_EQ(decoded.Exit, 0);
    EXPECT_EQ(decoded.Output, ReadFile(SampleLines));
    EXPECT_EQ(decoded.Errors, SampleStats);

    // Cut short, as by a recorder killed while writing.
    std::string damaged = ReadFile(recording);
    damaged.resize(damaged.size() - 10);
    const TLiveProgram::TEnd cut = RunDecoder({dir.Write("cut.capture", damaged)});
    EXPECT_EQ(cut.Exit, 1);
    EXPECT_TRUE(cut.Errors.starts_with("rxp4417-decode: " + dir.File("cut.capture") +
                                       ": the record at byte 24 is cut short: 1243 of 1253 bytes\n"
                                       "bytes=1243 frames="))
        << cut.Errors;
    EXPECT_TRUE(ReadFile(SampleLines).starts_with(cut.Output)) << "the frames before the damage";
}

// Both programs read a timed capture with the one reader: the same damage is named in the same
// words; the decoder exits 1 with what it could decode, the simulator with what it could read sent.
TEST(CaptureDamage, TheDecoderAndTheSimulatorNameItAlike) {
    const auto frame = TStatusFields().ToFrame();
    const auto capture = [&frame](std::initializer_list<std::uint64_t> Times) {
        std::string bytes(TTimedCapture::MAGIC);
        for (const std::uint64_t time : Times) {
            TTimedCapture::AppendRecord(bytes, time, frame.data(), frame.size());
        }
        return bytes;
    };
    const std::string whole = capture({1'000, 2'000});
    struct TCase {
        const char* Name;
        std::string Capture;
        std::string Problem;
        int Frames; // whole frames in what can be read
    };
    const TCase cases[] = {
        {"time going back", capture({2'000, 1'000, 3'000}),
         "the record at byte 116 goes back in time", 3},
        {"cut inside a record", whole.substr(0, whole.size() - 1),
         "the record at byte 116 is cut short: 79 of 80 bytes", 1},
        {"cut inside a header", whole.substr(0, 116 + 11),
         "the capture ends inside a record header at byte 116", 1},
        {"a time past a century", capture({1'000, UINT64_MAX, 3'000}),
         "the record at byte 116 is timed more than 100 years into the recording", 3},
    };
    const TTempDir dir;
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const std::string path = dir.Write("damaged.capture", row.Capture);
        const TLiveProgram::TEnd decoded = RunDecoder({path});
        EXPECT_EQ(decoded.Exit, 1);
        EXPECT_TRUE(
            decoded.Errors.starts_with("rxp4417-decode: " + path + ": " + row.Problem + "\n"))
            << decoded.Errors;
        EXPECT_EQ(std::count(decoded.Output.begin(), decoded.Output.end(), '\n'), row.Frames);

        const TLiveProgram::TEnd replayed =
            TLiveProgram::Run({Simulator, "--replay", path, "--output", "-"});
        EXPECT_EQ(replayed.Exit, 1) << "as the decoder's";
        EXPECT_NE(replayed.Errors.find("rxp4417-sim: " + path + ": " + row.Problem + "\n"),
                  std::string::npos)
            << replayed.Errors;
        EXPECT_EQ(replayed.Output.size() / frame.size(), static_cast<std::size_t>(row.Frames));
    }
}

TEST(DecodeTool, ARecordingNeverOverwritesItsInput) {
    const TTempDir dir;
    const std::string copy = dir.Write("capture.bin", ReadFile(SampleCapture));
    const TLiveProgram::TEnd result =
        TLiveProgram::Run(DecoderArgs({"--record", "./capture.bin", copy}),
                          {.WorkingDirectory = QString::fromStdString(dir.Path())});
    EXPECT_EQ(result.Exit, 2);
    EXPECT_EQ(result.Output, "");
    EXPECT_EQ(result.Errors,
              "rxp4417-decode: the recording ./capture.bin would overwrite the input\n");
    EXPECT_TRUE(ReadFile(copy) == ReadFile(SampleCapture));
}

// A scripted evening: zone 3 goes into alarm while an SMS goes out, the alarm clears as the
// mains fail, nothing happens for two frames, then group 1 is disarmed.
constexpr const char* EveningScenario =
    R"({"clock": "2024-03-15T08:30:00", "clock_step_s": 1, "balance": "123,45р"})"
    "\n"
    R"({"zone_alarm": [3], "sms": {"user": 1}, "time_to_end": 30})"
    "\n"
    R"({"time_to_end": 29})"
    "\n"
    R"({"zone_alarm": [], "sms": null, "time_to_end": 0, "troubles": [5]})"
    "\n"
    R"({"repeat": 2})"
    "\n"
    R"({"group1_armed": false})"
    "\n";

// The timeline's lines, the PC time taken out of each (checked for its form).
std::vector<std::string> TimelineLines(const std::string& Output) {
    static const std::regex pcTime(
        R"re(^\{"pc_time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d",)re");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = Output.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = Output.substr(start, end - start);
        EXPECT_TRUE(std::regex_search(line, pcTime)) << line;
        lines.push_back(std::regex_replace(line, pcTime, "{"));
    }
    EXPECT_EQ(start, Output.size()) << "the output ends with a whole line";
    return lines;
}

std::vector<std::string> EveningTimeline(bool Timed) {
    // A line's opening brace, and its seconds into the capture when it is a timed one.
    const auto open = [Timed](const char* Seconds) {
        std::string text = "{";
        if (Timed) {
            text.append(R"("capture_s":)").append(Seconds).append(",");
        }
        return text;
    };
    std::vector<std::string> lines = {
        open("0.25") + R"("time":"08:30:01 15/03/2024","changes":[)"
                       R"({"item":"zone 3 alarm","old":"","new":"Тревога"},)"
                       R"({"item":"time_to_end","old":"","new":"30"},)"
                       R"({"item":"activity","old":"","new":"Отправка СМС пользователю [1]"}]})",
        open("0.5") + R"("time":"08:30:02 15/03/2024","changes":[)"
                      R"({"item":"time_to_end","old":"30","new":"29"}]})",
        R"({"event":"link","crc_errors":0,"resyncs":0,"skipped":5})",
        open("0.75") + R"("time":"08:30:03 15/03/2024","changes":[)"
                       R"({"item":"zone 3 alarm","old":"Тревога","new":""},)"
                       R"({"item":"trouble: Нет сети 220В","old":"0","new":"1"},)"
                       R"({"item":"time_to_end","old":"29","new":""},)"
                       R"({"item":"activity","old":"Отправка СМС пользователю [1]","new":""}]})",
        open("1.5") + R"("time":"08:30:06 15/03/2024","changes":[)"
                      R"({"item":"group1","old":"Поставлена под охрану","new":"Снята с охраны"}]})",
    };
    if (Timed) {
        lines.erase(lines.begin() + 2); // no noise in the simulator's own stream
    }
    return lines;
}

TEST(DecodeTool, TheTimelineOfAScriptedScenario) {
    const TTempDir dir;
    const std::string scenario = dir.Write("evening.jsonl", EveningScenario);
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "timed capture" : "raw capture with noise");
        std::vector<std::string> simulate = {
            Simulator,  "--scenario",          scenario, "--interval", "250",
            "--output", dir.File("stream.bin")};
        if (timed) {
            simulate.push_back("--timed");
        }
        const TLiveProgram::TEnd simulated = TLiveProgram::Run(simulate);
        ASSERT_EQ(simulated.Exit, 0) << simulated.Errors;
        std::string stream = ReadFile(dir.File("stream.bin"));
        if (!timed) {
            ASSERT_EQ(stream.size(), 7u * 80);
            stream.insert(3 * 80, "\x00\x11\x22\x33\x44", 5); // noise after the third frame
        }

        const TLiveProgram::TEnd result =
            RunDecoder({"--changes", dir.Write("evening.bin", stream)});
        EXPECT_EQ(result.Exit, 0);
        EXPECT_EQ(result.Errors,
                  timed ? "bytes=560 frames=7 valid=7 crc_errors=0 resyncs=0 skipped=0\n"
                        : "bytes=565 frames=7 valid=7 crc_errors=0 resyncs=0 skipped=5\n");
        std::vector<std::string> lines = TimelineLines(result.Output);
        ASSERT_FALSE(lines.empty());
        // The whole state first: every item from "".
        const std::string state = lines.front();
        EXPECT_TRUE(state.starts_with(std::string(timed ? R"({"capture_s":0,)" : "{") +
                                      R"("time":"08:30:00 15/03/2024","changes":[)"
                                      R"({"item":"zone 1 state","old":"","new":"Норма"},)"))
            << state;
        EXPECT_TRUE(state.ends_with(R"({"item":"balance","old":"","new":"123,45р"}]})")) << state;
        std::size_t items = 0;
        for (std::size_t at = 0; (at = state.find(R"({"item":)", at)) != std::string::npos; ++at) {
            ++items;
        }
        EXPECT_EQ(items, 44u);
        EXPECT_EQ(state.find(R"("old":"Н)"), std::string::npos) << "nothing before the state";
        lines.erase(lines.begin());
        EXPECT_EQ(lines, EveningTimeline(timed));
    }
}

} // namespace
