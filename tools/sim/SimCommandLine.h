#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// What the command line asks the simulator to do.
struct TSimOptions {
    enum class TOutput { PseudoTerminal, SerialPort, File };

    TOutput Output = TOutput::PseudoTerminal;
    QString Link; // pseudo-terminal: also a symbolic link by this name
    bool WaitReader = false;
    QString Device;     // serial port
    QString OutputPath; // file, "-" for standard output
    bool Timed = false; // file: a timed capture instead of raw bytes

    QString ScenarioPath; // empty: the demonstration (unless replaying)
    QString ReplayPath;
    bool Loop = false;
    QDateTime Start;

    double IntervalMs = 1000;
    std::int64_t Count = 0;
    double CorruptRate = 0;
    double GarbageRate = 0;
    bool Split = false;
    std::optional<std::uint64_t> Seed;
};

// Reads and checks the simulator's options.
class TSimCommandLine {
public:
    static constexpr const char* ProgramName = "rxp4417-sim";
    // The help, the one text that says what the simulator takes (also the manual's source).
    static const char* const Usage;

    enum class TResult { Run, Help, Version, Error };

    // Arguments as main() has them, the program's name first.
    TResult Parse(int Argc, const char* const* Argv);

    const TSimOptions& Options() const { return FOptions; }
    // What is wrong with the command line, for TResult::Error.
    const std::string& Error() const { return FError; }

private:
    TSimOptions FOptions;
    std::string FError;
};
