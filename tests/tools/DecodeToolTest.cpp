#include "Crc8.h"
#include "ProgramRun.h"
#include "StatusFields.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string Decoder = RXP4417_DECODE;
const std::string Python = RXP4417_PYTHON;
const std::string SourceDir = RXP4417_SOURCE_DIR;
const std::string SampleCapture = SourceDir + "/samples/sample-capture.bin";
const std::string SampleLines = SourceDir + "/samples/sample-capture.jsonl";
const std::string SampleStats = "bytes=1253 frames=16 valid=12\n";

std::vector<std::string> DecoderArgs(std::vector<std::string> Args) {
    Args.insert(Args.begin(), Decoder);
    return Args;
}

TProgramResult RunDecoder(std::vector<std::string> Args, const std::string& Stdin = "/dev/null") {
    TProgramRun run;
    run.Args = DecoderArgs(std::move(Args));
    run.Stdin = Stdin;
    return RunProgram(run);
}

std::string Usage() {
    const TProgramResult help = RunDecoder({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    return help.Out;
}

TEST(DecodeTool, SampleCaptureGivesTheCommittedLines) {
    const TProgramResult result = RunDecoder({SampleCapture});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, ReadFile(SampleLines));
    EXPECT_EQ(result.Err, SampleStats);
}

TEST(DecodeTool, ReadsStandardInputWithoutFileOrWithDash) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-"}}) {
        SCOPED_TRACE(args.empty() ? "no argument" : "dash");
        const TProgramResult result = RunDecoder(args, SampleCapture);
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_EQ(result.Out, ReadFile(SampleLines));
        EXPECT_EQ(result.Err, SampleStats);
    }
}

TEST(DecodeTool, EmptyInputGivesNoLinesAndZeroCounts) {
    const TProgramResult result = RunDecoder({});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "bytes=0 frames=0 valid=0\n");
}

TEST(DecodeTool, HelpPrintsTheUsage) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const TProgramResult result = RunDecoder({option});
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_TRUE(result.Out.starts_with("Usage: rxp4417-decode [OPTION]... [FILE]\n"))
            << result.Out;
        EXPECT_NE(result.Out.find("-h, --help"), std::string::npos);
        EXPECT_EQ(result.Err, "");
    }
}

struct TFailureCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Message; // the first line on standard error
    bool WithUsage;      // the usage follows the message
};

class DecodeToolFailure : public testing::TestWithParam<TFailureCase> {};

void PrintTo(const TFailureCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

TEST_P(DecodeToolFailure, ExitsWithStatus2AndSaysWhy) {
    const TTempDir workDir; // holds no file, so every name in it is missing
    TProgramRun run;
    run.Args = DecoderArgs(GetParam().Args);
    run.Directory = workDir.Path();
    const TProgramResult result = RunProgram(run);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, GetParam().Message + (GetParam().WithUsage ? Usage() : ""));
}

const TFailureCase FailureCases[] = {
    {"missing_file",
     {"capture.bin"},
     "rxp4417-decode: cannot open capture.bin: No such file or directory\n",
     false},
    {"directory", {"."}, "rxp4417-decode: cannot read .: Is a directory\n", false},
    {"unknown_long_option", {"--bogus"}, "rxp4417-decode: unrecognized option '--bogus'\n", true},
    {"unknown_short_option", {"-x"}, "rxp4417-decode: invalid option -- 'x'\n", true},
    {"help_with_a_value",
     {"--help=yes"},
     "rxp4417-decode: option '--help' doesn't allow an argument\n",
     true},
    {"two_files", {"a.bin", "b.bin"}, "rxp4417-decode: more than one input file\n", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeToolFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<TFailureCase>& Info) {
                             return std::string(Info.param.Name);
                         });

TEST(DecodeTool, OutputThatCannotBeWrittenFails) {
    TProgramRun run;
    run.Args = DecoderArgs({SampleCapture});
    run.Stdout = "/dev/full";
    const TProgramResult result = RunProgram(run);
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "rxp4417-decode: cannot write the output: No space left on device\n");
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
    TProgramRun run;
    run.Args = DecoderArgs({SampleCapture});
    run.Environment = GetParam().Environment;
    run.Environment.push_back("LOCPATH=" RXP4417_TEST_LOCALES);
    const TProgramResult result = RunProgram(run);
    EXPECT_EQ(result.ExitCode, 0);
    const std::string lines = ReadFile(SampleLines);
    const std::string commaLines = WithCommaVoltages(lines);
    ASSERT_NE(commaLines.find(R"("supply_voltage":"12,5")"), std::string::npos);
    EXPECT_EQ(result.Out, GetParam().Comma ? commaLines : lines);
    EXPECT_EQ(result.Err, SampleStats);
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
    TProgramRun run;
    run.Args = {Python, SourceDir + "/scripts/make-sample-capture.py", made};
    const TProgramResult result = RunProgram(run);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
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
    TProgramRun decode;
    decode.Args = DecoderArgs({dir.Write("random.bin", capture)});
    decode.Stdout = dir.File("random.jsonl");
    const TProgramResult decoded = RunProgram(decode);
    ASSERT_EQ(decoded.ExitCode, 0) << decoded.Err;
    const std::string lineCount = std::to_string(RandomFrames + 1);
    EXPECT_TRUE(decoded.Err.ends_with(" valid=" + lineCount + "\n")) << decoded.Err;

    TProgramRun check;
    // The first frame's balance, "\\\n\x01\x1f\x7f\0 with its quote first, in UTF-8 hex.
    check.Args = {Python, "-c", JsonChecker, decode.Stdout, "225c0a011f7f00"};
    const TProgramResult checked = RunProgram(check);
    EXPECT_EQ(checked.ExitCode, 0) << checked.Err;
    EXPECT_EQ(checked.Out, lineCount + "\n");
}

} // namespace
