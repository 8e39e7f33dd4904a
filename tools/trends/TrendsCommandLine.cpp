#include "TrendsCommandLine.h"

#include "OptionParser.h"
#include "QuotedText.h"
#include "WallTime.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

const char* const TTrendsCommandLine::USAGE =
    "Usage: rxp4417-trends [OPTION]... [FILE]\n"
    "  or:  rxp4417-trends --port DEVICE [OPTION]...\n"
    "Shows what an RXP4417 panel reported over time, in a window: stacked charts of\n"
    "the supply voltage, the six zones' line voltages, the GSM level and the\n"
    "temperature, and under them the zones' states and the troubles as bands, all\n"
    "on one time axis. FILE is a capture of the panel's serial line (a timed capture\n"
    "from rxp4417-decode --record or rxp4417-sim --timed, or a raw one), or\n"
    "standard input when FILE is \"-\"; with --port the line itself, the charts\n"
    "growing as frames arrive, the port opened again when its device comes back.\n"
    "Without FILE, standard input is read when it is a pipe or a file, and the\n"
    "window opens empty otherwise, to be given a capture. The time axis is the PC's\n"
    "time for a live line; a timed capture's own times, counted from the panel's\n"
    "clock at its first frame; the panel's clock for a raw capture.\n"
    "\n"
    "In the window: Ctrl+O opens a capture (or drop one on the window), Ctrl+S saves\n"
    "the charts as a PNG or SVG image; the mouse wheel, + and - zoom, dragging and\n"
    "the arrow keys pan, dragging with the right button (or with Shift) zooms into a\n"
    "span (Escape cancels it), Home shows the whole range; the pointer shows every\n"
    "value and state at its time.\n"
    "\n"
    "  --port DEVICE      read the serial port DEVICE live, as the monitor does\n"
    "                     (19200 bit/s, 8N1, nothing sent); a DEVICE without a \"/\"\n"
    "                     is taken from /dev\n"
    "  --png FILE         draw the charts into the PNG image FILE and exit, without\n"
    "                     a window or a display; never over the input or another\n"
    "                     timed capture\n"
    "  --svg FILE         the same as an SVG drawing (both may be given)\n"
    "  --size WxH         the image's size in pixels (default 1600x1000)\n"
    "  --from TIME        start the charts at TIME: YYYY-MM-DDTHH:MM[:SS], or\n"
    "                     HH:MM[:SS] on the day of the first frame\n"
    "  --to TIME          end the charts at TIME (default: the whole range)\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "\n"
    "Exit status: 0 once the window is closed or the image is written; 1 when an\n"
    "image is written from a damaged timed capture (drawn as far as it can be\n"
    "read), or when there is no frame to draw (no image is written then); 2 for a\n"
    "bad option, an input that cannot be read, an image that cannot be written or\n"
    "that would replace a capture, or a port that cannot be opened.\n";

namespace {

enum TOption { OptHelp, OptVersion, OptPort, OptPng, OptSvg, OptSize, OptFrom, OptTo };

const TOptionParser Parser({
    {.Id = OptHelp, .Long = "help", .Short = 'h', .StopsReading = true},
    {.Id = OptVersion, .Long = "version", .StopsReading = true},
    {.Id = OptPort, .Long = "port", .TakesValue = true},
    {.Id = OptPng, .Long = "png", .TakesValue = true},
    {.Id = OptSvg, .Long = "svg", .TakesValue = true},
    {.Id = OptSize, .Long = "size", .TakesValue = true},
    {.Id = OptFrom, .Long = "from", .TakesValue = true},
    {.Id = OptTo, .Long = "to", .TakesValue = true},
});

constexpr int MinSide = 200;
constexpr int MaxSide = 16384;

bool ParseSize(const char* Text, int& Width, int& Height) {
    char* end = nullptr;
    errno = 0;
    const long width = std::strtol(Text, &end, 10);
    if (end == Text || *end != 'x' || errno != 0) {
        return false;
    }
    const char* heightText = end + 1;
    const long height = std::strtol(heightText, &end, 10);
    if (end == heightText || *end != '\0' || errno != 0 || width < MinSide || width > MaxSide ||
        height < MinSide || height > MaxSide) {
        return false;
    }
    Width = static_cast<int>(width);
    Height = static_cast<int>(height);
    return true;
}

TTrendsCommandLine Failed(TTrendsCommandLine Command, std::string Problem) {
    Command.Action = TTrendsCommandLine::TAction::Fail;
    Command.Problem = std::move(Problem);
    return Command;
}

} // namespace

TTrendsCommandLine TTrendsCommandLine::Parse(int Argc, const char* const* Argv) {
    const TOptionParser::TResult given = Parser.Parse(Argc, Argv);
    TTrendsCommandLine command;
    if (!given.Problem.empty()) {
        return Failed(command, given.Problem);
    }
    for (const TOptionParser::TGiven& option : given.Options) {
        switch (option.Id) {
        case OptHelp:
            command.Action = TAction::Help;
            return command;
        case OptVersion:
            command.Action = TAction::Version;
            return command;
        case OptPort:
            if (option.Value.empty()) {
                return Failed(command, "--port needs a device");
            }
            command.Port = option.Value;
            break;
        case OptPng:
        case OptSvg:
            if (option.Value.empty()) {
                return Failed(command, std::string(option.Id == OptPng ? "--png" : "--svg") +
                                           " needs a file");
            }
            (option.Id == OptPng ? command.Png : command.Svg) = option.Value;
            break;
        case OptSize:
            if (!ParseSize(option.Value.c_str(), command.Width, command.Height)) {
                return Failed(command, "invalid --size " + TQuotedText::Of(option.Value) +
                                           ": give WIDTHxHEIGHT in pixels, each 200..16384");
            }
            break;
        case OptFrom:
        case OptTo:
            if (!TWallTime::Parse(option.Value, 0)) {
                return Failed(command, std::string("invalid ") +
                                           (option.Id == OptFrom ? "--from" : "--to") + " " +
                                           TQuotedText::Of(option.Value) +
                                           ": give YYYY-MM-DDTHH:MM[:SS] or HH:MM[:SS]");
            }
            (option.Id == OptFrom ? command.From : command.To) = option.Value;
            break;
        }
    }
    const std::vector<std::string>& operands = given.Operands;
    if (operands.size() > 1) {
        return Failed(command, "more than one input file");
    }
    if (!command.Port.empty() && operands.size() == 1) {
        return Failed(command, "--port reads the port; it takes no input file");
    }
    if (!command.Port.empty() && command.Exports()) {
        return Failed(command, "--png and --svg draw a capture, not a live port");
    }
    if (operands.size() == 1 && operands.front() == "-") {
        command.StandardInput = true;
    } else if (operands.size() == 1) {
        command.Input = operands.front();
        if (command.Input.empty()) {
            return Failed(command, "the input file name is empty");
        }
    }
    return command;
}
