#include "OptionParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum TId { Port, Record, Changes, Csv, Silence, Verbose, Quiet, Help };

const TOptionParser Parser({
    {.Id = Port, .Long = "port", .Short = 'p', .TakesValue = true},
    {.Id = Record, .Long = "record", .TakesValue = true},
    {.Id = Changes, .Long = "changes"},
    {.Id = Csv, .Long = "csv"},
    {.Id = Silence, .Long = "silence", .TakesValue = true},
    {.Id = Verbose, .Long = "verbose", .Short = 'v'},
    {.Id = Quiet, .Long = nullptr, .Short = 'q'},
    {.Id = Help, .Long = "help", .Short = 'h', .StopsReading = true},
});

// An option as the rows write it: its id and its value.
using TGot = std::pair<int, std::string>;

struct TCase {
    const char* Name;
    std::vector<std::string> Arguments; // after the program's name
    std::vector<TGot> Options;
    std::vector<std::string> Operands;
    const char* Problem;
};

const TCase Cases[] = {
    {.Name = "nothing", .Arguments = {}, .Options = {}, .Operands = {}, .Problem = ""},
    {.Name = "a value apart and attached, long and short",
     .Arguments = {"--port", "/dev/ttyUSB0", "--record=a.cap", "-p/dev/x", "-p", "y"},
     .Options = {{Port, "/dev/ttyUSB0"}, {Record, "a.cap"}, {Port, "/dev/x"}, {Port, "y"}},
     .Operands = {},
     .Problem = ""},
    {.Name = "operands among the options, in order",
     .Arguments = {"a", "--csv", "b", "-", "--changes"},
     .Options = {{Csv, ""}, {Changes, ""}},
     .Operands = {"a", "b", "-"},
     .Problem = ""},
    {.Name = "short flags bundled",
     .Arguments = {"-qv", "-h"},
     .Options = {{Quiet, ""}, {Verbose, ""}, {Help, ""}},
     .Operands = {},
     .Problem = ""},
    {.Name = "a unique beginning of a long name",
     .Arguments = {"--verb", "--rec", "x"},
     .Options = {{Verbose, ""}, {Record, "x"}},
     .Operands = {},
     .Problem = ""},
    {.Name = "a value that looks like an option",
     .Arguments = {"--silence", "-1"},
     .Options = {{Silence, "-1"}},
     .Operands = {},
     .Problem = ""},
    {.Name = "-- ends the options",
     .Arguments = {"--csv", "--", "--port", "-q"},
     .Options = {{Csv, ""}},
     .Operands = {"--port", "-q"},
     .Problem = ""},
    {.Name = "an unknown long option",
     .Arguments = {"x", "--bogus=3"},
     .Options = {},
     .Operands = {},
     .Problem = "unknown option '--bogus'"},
    {.Name = "an unknown short option",
     .Arguments = {"-qx"},
     .Options = {},
     .Operands = {},
     .Problem = "unknown option '-x'"},
    {.Name = "a long option without its value",
     .Arguments = {"--csv", "--port"},
     .Options = {},
     .Operands = {},
     .Problem = "option '--port' needs a value"},
    {.Name = "an abbreviated long option without its value",
     .Arguments = {"--sil"},
     .Options = {},
     .Operands = {},
     .Problem = "option '--silence' needs a value"},
    {.Name = "a short option without its value",
     .Arguments = {"-p"},
     .Options = {},
     .Operands = {},
     .Problem = "option '-p' needs a value"},
    {.Name = "a value for an option that takes none",
     .Arguments = {"--csv=yes"},
     .Options = {},
     .Operands = {},
     .Problem = "option '--csv' takes no value"},
    {.Name = "the beginning of two long names",
     .Arguments = {"--c"},
     .Options = {},
     .Operands = {},
     .Problem = "option '--c' is ambiguous: --changes, --csv"},
    {.Name = "help answers whatever follows it",
     .Arguments = {"a", "--csv", "--help", "--bogus", "-p"},
     .Options = {{Csv, ""}, {Help, ""}},
     .Operands = {},
     .Problem = ""},
    {.Name = "a mistake before help is said",
     .Arguments = {"--bogus", "--help"},
     .Options = {},
     .Operands = {},
     .Problem = "unknown option '--bogus'"},
    {.Name = "what the user typed, quoted so that a terminal shows it as typed",
     .Arguments = {"--\x1b[2J\xff=1"},
     .Options = {},
     .Operands = {},
     .Problem = "unknown option '--\\x1b[2J\\xff'"},
};

} // namespace

TEST(OptionParser, ReadsACommandLineAsLinuxProgramsDo) {
    for (const TCase& row : Cases) {
        SCOPED_TRACE(row.Name);
        std::vector<std::string> arguments = {"program"};
        arguments.insert(arguments.end(), row.Arguments.begin(), row.Arguments.end());
        const TOptionParser::TResult result = Parser.Parse(arguments);
        std::vector<TGot> options;
        for (const TOptionParser::TGiven& given : result.Options) {
            options.emplace_back(given.Id, given.Value);
        }
        EXPECT_EQ(options, row.Options);
        EXPECT_EQ(result.Operands, row.Operands);
        EXPECT_EQ(result.Problem, row.Problem);
    }
}

TEST(OptionParser, LeavesTheCallersArgumentsAsTheyWereAndReadsThemAgain) {
    // A parse that stopped inside a bundle of short options leaves nothing behind for the next.
    EXPECT_EQ(Parser.Parse({"program", "-xq"}).Problem, "unknown option '-x'");
    const char* argv[] = {"program", "a", "--csv", "b"};
    for (int round = 0; round < 2; ++round) {
        const TOptionParser::TResult result = Parser.Parse(4, argv);
        EXPECT_EQ(result.Operands, (std::vector<std::string>{"a", "b"}));
        ASSERT_EQ(result.Options.size(), 1U);
    }
    EXPECT_STREQ(argv[1], "a");
    EXPECT_STREQ(argv[2], "--csv");
}

TEST(OptionParser, AnOptionGivenTwiceCountsWithItsLastValue) {
    const TOptionParser::TResult result =
        Parser.Parse({"program", "--port", "a", "--csv", "-pb", "--record=c"});
    ASSERT_TRUE(result.Has(Port));
    EXPECT_EQ(*result.Last(Port), "b");
    EXPECT_TRUE(result.Has(Csv));
    EXPECT_FALSE(result.Has(Changes));
    EXPECT_EQ(result.Last(Changes), nullptr);
}

TEST(OptionParser, FindsAnOptionByItsWholeLongNameOnly) {
    ASSERT_NE(Parser.FindLong("silence"), nullptr);
    EXPECT_EQ(Parser.FindLong("silence")->Id, Silence);
    EXPECT_EQ(Parser.FindLong("sil"), nullptr);
    EXPECT_EQ(Parser.FindLong("q"), nullptr);
}
