#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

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

    enum class TResult { Run, Help, Version, Error };

    // Arguments as QCoreApplication::arguments() gives them, program name first.
    TResult Parse(const QStringList& Arguments);

    const TSimOptions& Options() const { return FOptions; }
    // What is wrong with the command line, for TResult::Error.
    const QString& Error() const { return FError; }
    // The usage text --help prints.
    const QString& Usage() const { return FUsage; }

private:
    TSimOptions FOptions;
    QString FError;
    QString FUsage;
};
