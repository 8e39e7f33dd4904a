#pragma once

#include <optional>
#include <string>

// What rxp4417-trends was asked to do, read from its arguments.
struct TTrendsCommandLine {
    static constexpr const char* PROGRAM = "rxp4417-trends";
    // The help, the one text that says what the program takes (also the manual's source).
    static const char* const USAGE;

    enum class TAction { Run, Help, Version, Fail };

    TAction Action = TAction::Run;
    // TAction::Fail: what is wrong with the arguments, one line.
    std::string Problem;

    std::string Input;          // empty: none named
    bool StandardInput = false; // "-" named
    std::string Port;
    std::string Png;
    std::string Svg;
    int Width = 1600;
    int Height = 1000;
    std::string From; // as given; read once the first frame's day is known
    std::string To;

    bool Exports() const { return !Png.empty() || !Svg.empty(); }

    static TTrendsCommandLine Parse(int Argc, const char* const* Argv);
};
