// rxp4417-sim: plays an alarm panel on a serial line, for trying the monitor
// and the decoder without a panel.

#include "CaptureReplay.h"
#include "CommandLineConventions.h"
#include "DemoScenario.h"
#include "FileInput.h"
#include "FileSink.h"
#include "LineTiming.h"
#include "OutOfMemory.h"
#include "PseudoTerminalSink.h"
#include "ScenarioPlayer.h"
#include "SerialPortSink.h"
#include "SimCommandLine.h"
#include "StopSignal.h"
#include "TransmitSchedule.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitBadInput = 2;

// A program that has just opened the port is given this long to set it up
// before the first frame, so that its own set-up cannot flush that frame.
constexpr auto ReaderSettleTime = std::chrono::milliseconds(100);

void Say(const QString& Message) {
    std::fprintf(stderr, "rxp4417-sim: %s\n", Message.toLocal8Bit().constData());
}

std::uint64_t RandomSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

QString PlainNumber(double Value) {
    return QString::number(Value, 'f', 2);
}

// Sends every chunk at its time; false when the sink failed.
bool Send(TChunkSource& Chunks, TByteSink& Sink, std::chrono::steady_clock::time_point Start) {
    TTimedCapture::TRecord chunk;
    while (!TStopSignal::Requested() && Chunks.Next(chunk)) {
        if (Sink.Paced() &&
            !TStopSignal::SleepUntil(Start + std::chrono::microseconds(chunk.TimeUs))) {
            break;
        }
        if (!Sink.Write(chunk)) {
            Say(Sink.Error());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    TOutOfMemory::Install(TSimCommandLine::ProgramName);
    // Qt's serial port needs an application object, though no event loop runs.
    QCoreApplication application(argc, argv);

    TSimCommandLine commandLine;
    switch (commandLine.Parse(QCoreApplication::arguments())) {
    case TSimCommandLine::TResult::Help:
        std::fputs(commandLine.Usage().toLocal8Bit().constData(), stdout);
        return 0;
    case TSimCommandLine::TResult::Version:
        TCommandLineConventions::PrintVersion(TSimCommandLine::ProgramName);
        return 0;
    case TSimCommandLine::TResult::Error:
        return TCommandLineConventions::UsageError(TSimCommandLine::ProgramName,
                                                   commandLine.Error());
    case TSimCommandLine::TResult::Run:
        break;
    }
    const TSimOptions& options = commandLine.Options();
    TStopSignal::Install();

    // What to send.
    const std::uint64_t seed = options.Seed.value_or(RandomSeed());
    std::unique_ptr<TFrameSource> frames;
    std::unique_ptr<TTransmitSchedule> schedule;
    std::unique_ptr<TCaptureReplay> replay;
    TChunkSource* chunks = nullptr;
    TFileInput input;
    const QString& inputPath =
        options.ReplayPath.isEmpty() ? options.ScenarioPath : options.ReplayPath;
    if (!inputPath.isEmpty()) {
        if (!input.Open(inputPath)) {
            Say(input.Error());
            return ExitBadInput;
        }
        if (options.Loop && !input.CanRewind()) {
            Say(inputPath + QStringLiteral(": --loop reads the file again from its start, which "
                                           "a pipe cannot do"));
            return ExitBadInput;
        }
    }
    TScenarioPlayer* scenario = nullptr;
    if (!options.ReplayPath.isEmpty()) {
        replay = std::make_unique<TCaptureReplay>(input, options.Loop);
        replay->SetOnProblem([&inputPath](const std::string& Problem) {
            Say(inputPath + QStringLiteral(": ") + QString::fromStdString(Problem));
        });
        if (!replay->HasBytes()) {
            Say(input.Error().isEmpty() ? inputPath + QStringLiteral(" holds no bytes to send")
                                        : input.Error());
            return ExitBadInput;
        }
        chunks = replay.get();
    } else {
        if (options.ScenarioPath.isEmpty()) {
            frames = std::make_unique<TDemoScenario>(options.Start, seed);
        } else {
            auto player = std::make_unique<TScenarioPlayer>(
                TScenarioPlayer::InitialFields(options.Start), options.Loop, input);
            // A file is checked whole before anything is sent; a pipe, as it comes.
            if (input.IsRegularFile() && !player->Check()) {
                Say(input.Error().isEmpty() ? inputPath + QStringLiteral(": ") + player->Error()
                                            : input.Error());
                return ExitBadInput;
            }
            scenario = player.get();
            frames = std::move(player);
        }
        TTransmitOptions transmit;
        transmit.IntervalUs = static_cast<std::uint64_t>(std::llround(options.IntervalMs * 1000));
        transmit.CorruptRate = options.CorruptRate;
        transmit.GarbageRate = options.GarbageRate;
        transmit.Split = options.Split;
        transmit.Seed = seed;
        transmit.FrameLimit = options.Count;
        schedule = std::make_unique<TTransmitSchedule>(*frames, transmit);
        schedule->SetOnDelayRaised([](std::uint64_t RequestedUs) {
            Say(QStringLiteral("frames %1 ms apart are faster than the line carries them; "
                               "sending them %2 ms apart (80 bytes at 19200 bit/s)")
                    .arg(PlainNumber(static_cast<double>(RequestedUs) / 1000.0),
                         PlainNumber(TLineTiming::AirtimeUs(80) / 1000.0)));
        });
        chunks = schedule.get();
    }

    // Where to send it.
    std::unique_ptr<TByteSink> sink;
    TPseudoTerminalSink* pseudoTerminal = nullptr;
    TFileSink* file = nullptr;
    switch (options.Output) {
    case TSimOptions::TOutput::PseudoTerminal: {
        auto terminal = std::make_unique<TPseudoTerminalSink>();
        if (!terminal->Open() || (!options.Link.isEmpty() && !terminal->MakeLink(options.Link))) {
            Say(terminal->Error());
            return ExitBadInput;
        }
        std::printf("%s\n", terminal->SlavePath().toLocal8Bit().constData());
        std::fflush(stdout);
        pseudoTerminal = terminal.get();
        sink = std::move(terminal);
        break;
    }
    case TSimOptions::TOutput::SerialPort: {
        auto port = std::make_unique<TSerialPortSink>();
        if (!port->Open(options.Device)) {
            Say(port->Error());
            return ExitBadInput;
        }
        sink = std::move(port);
        break;
    }
    case TSimOptions::TOutput::File: {
        auto output = std::make_unique<TFileSink>();
        if (!output->Open(options.OutputPath, options.Timed)) {
            Say(output->Error());
            return ExitBadInput;
        }
        file = output.get();
        sink = std::move(output);
        break;
    }
    }

    if (options.WaitReader) {
        if (!pseudoTerminal->WaitForReader()) {
            return 0;
        }
        std::this_thread::sleep_for(ReaderSettleTime);
    }
    bool sent = Send(*chunks, *sink, std::chrono::steady_clock::now());
    // The input failing, or a bad scenario line met in a pipe, ends the run.
    QString inputProblem = input.Error();
    if (inputProblem.isEmpty() && scenario && !scenario->Error().isEmpty()) {
        inputProblem = inputPath + QStringLiteral(": ") + scenario->Error();
    }
    if (pseudoTerminal && !TStopSignal::Requested()) {
        pseudoTerminal->Drain();
    }
    if (sent && file && !file->Finish()) {
        Say(file->Error());
        sent = false;
    }
    if (!sent) {
        return ExitFailure; // what was sent is not known: the sink may have held it back
    }
    if (!inputProblem.isEmpty()) {
        Say(inputProblem);
    }

    QString summary;
    if (schedule) {
        summary = QStringLiteral("%1 frames sent").arg(schedule->FrameCount());
        if (schedule->CorruptedCount() > 0) {
            summary += QStringLiteral(", %1 of them with a wrong checksum")
                           .arg(schedule->CorruptedCount());
        }
        if (schedule->NoiseBurstCount() > 0) {
            summary += QStringLiteral(", %1 noise bursts of %2 bytes in all")
                           .arg(schedule->NoiseBurstCount())
                           .arg(schedule->NoiseByteCount());
        }
        const bool chance = options.ScenarioPath.isEmpty() || options.CorruptRate > 0 ||
                            options.GarbageRate > 0 || options.Split;
        if (!options.Seed && chance) {
            summary += QStringLiteral(" (--seed %1 repeats this run)").arg(seed);
        }
    } else {
        summary = QStringLiteral("%1 bytes sent").arg(replay->ByteCount());
    }
    if (sink->DroppedCount() > 0) {
        summary += QStringLiteral("; %1 bytes dropped while no program read the pseudo-terminal")
                       .arg(sink->DroppedCount());
    }
    Say(summary);
    return inputProblem.isEmpty() ? 0 : ExitBadInput;
}
