#include "TrendsProgram.h"

#include "CommandLineConventions.h"
#include "DevicePath.h"
#include "TrendStore.h"
#include "TrendsExport.h"
#include "TrendsRecording.h"
#include "TrendsView.h"
#include "TrendsWindow.h"
#include "WallTime.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Say(const std::string& Message, int Status) {
    std::fprintf(stderr, "%s: %s\n", TTrendsCommandLine::PROGRAM, Message.c_str());
    return Status;
}

int Fail(const std::string& What, int Error) {
    return Say(What + ": " + std::strerror(Error), TTrendsProgram::ExitFailure);
}

// The span --from and --to ask for, the whole recording where one is not given. A time of
// day alone is on the day of the first frame (today, while there is none).
struct TSpan {
    std::optional<double> From;
    std::optional<double> To;
};

bool AskedSpan(const TTrendsCommandLine& Command, const TTrendStore& Store, TSpan& Span) {
    const std::int64_t day = Store.Size() > 0 ? Store.TimeMs(0) : TWallTime::Now();
    if (!Command.From.empty()) {
        Span.From = static_cast<double>(*TWallTime::Parse(Command.From, day));
    }
    if (!Command.To.empty()) {
        Span.To = static_cast<double>(*TWallTime::Parse(Command.To, day));
    }
    return !(Span.From && Span.To && *Span.From >= *Span.To);
}

void ShowSpan(TTrendsView& View, const TSpan& Span) {
    View.ShowWholeRange();
    if (Span.From || Span.To) {
        View.SetRange(Span.From.value_or(View.FromMs()), Span.To.value_or(View.ToMs()));
    }
}

// The frames of Store within the span asked for: whether there is one.
bool AnyFrameIn(const TTrendStore& Store, const TSpan& Span) {
    const std::size_t first = Span.From ? Store.Times().FirstAtOrAfter(*Span.From) : std::size_t{0};
    return first < Store.Size() &&
           (!Span.To || static_cast<double>(Store.TimeMs(first)) < *Span.To);
}

// Draws the recording into the images asked for; the exit status.
int DrawImages(const TTrendsCommandLine& Command, const TTrendsRecording& Recording,
               const TSpan& Span) {
    const std::string name = Recording.Name().toStdString();
    const TTrendStore& store = Recording.Store();
    const std::string problem = Recording.Loader().Problem();
    if (store.Size() == 0) {
        return Say("no frame in " + name + (problem.empty() ? "" : ": " + problem),
                   TTrendsProgram::ExitDamaged);
    }
    if (!AnyFrameIn(store, Span)) {
        const auto at = [](const std::optional<double>& Time, const char* Otherwise) {
            return Time ? TWallTime::Format(static_cast<std::int64_t>(*Time)) : Otherwise;
        };
        return Say("no frame in " + name + " from " + at(Span.From, "its start") + " to " +
                       at(Span.To, "its end"),
                   TTrendsProgram::ExitDamaged);
    }
    // Never shown: a window would be fitted to a screen, and the image is to have its own
    // size. Drawing it lays it out.
    TTrendsView view(store);
    view.resize(Command.Width, Command.Height);
    ShowSpan(view, Span);
    for (const auto& [file, format] : {std::pair{Command.Png, TTrendsExport::TFormat::Png},
                                       std::pair{Command.Svg, TTrendsExport::TFormat::Svg}}) {
        if (file.empty()) {
            continue;
        }
        const QString why = TTrendsExport::Save(view, QString::fromStdString(file), format);
        if (!why.isEmpty()) {
            return Say("cannot write " + file + ": " + why.toStdString(),
                       TTrendsProgram::ExitFailure);
        }
    }
    if (!problem.empty()) {
        return Say(name + ": " + problem, TTrendsProgram::ExitDamaged);
    }
    return TTrendsProgram::ExitOk;
}

} // namespace

TTrendsProgram::TInput TTrendsProgram::InputOf(const TTrendsCommandLine& Command,
                                               int StandardInput) {
    if (!Command.Port.empty()) {
        return TInput::Port;
    }
    if (!Command.Input.empty()) {
        return TInput::File;
    }
    if (Command.StandardInput || Command.Exports()) {
        return TInput::StandardInput;
    }
    struct stat info = {};
    const bool given = ::fstat(StandardInput, &info) == 0 &&
                       (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISREG(info.st_mode));
    return given ? TInput::StandardInput : TInput::None;
}

int TTrendsProgram::Run(const TTrendsCommandLine& Command) {
    std::unique_ptr<TTrendsRecording> recording;
    const TInput source = InputOf(Command, STDIN_FILENO);
    if (source == TInput::Port) {
        recording = std::make_unique<TTrendsRecording>(DevicePath(Command.Port));
        std::string problem;
        if (!recording->OpenPort(recording->Name(), problem)) {
            return Say(problem, ExitFailure);
        }
    } else if (source == TInput::None) {
        recording = std::make_unique<TTrendsRecording>();
    } else {
        const bool file = source == TInput::File;
        const QString name = QString::fromStdString(file ? Command.Input : "standard input");
        recording = std::make_unique<TTrendsRecording>(name, file ? name : QString());
        int input = STDIN_FILENO;
        if (file) {
            input = ::open(Command.Input.c_str(), O_RDONLY | O_CLOEXEC);
            if (input < 0) {
                return Fail("cannot open " + Command.Input, errno);
            }
        }
        const auto closeInput = [&] {
            if (input != STDIN_FILENO) {
                ::close(input);
            }
        };
        // Before anything is read or written: an image never takes the place of its input.
        recording->GuardInput(input);
        for (const std::string& image : {Command.Png, Command.Svg}) {
            const std::string refusal =
                image.empty() ? std::string() : recording->Guard().Refusal(image);
            if (!refusal.empty()) {
                closeInput();
                return Say("refusing to write " + image + ": " + refusal, ExitFailure);
            }
        }
        struct stat info = {};
        const bool regular = ::fstat(input, &info) == 0 && S_ISREG(info.st_mode);
        if (regular || Command.Exports()) {
            const int error = recording->Read(input);
            closeInput();
            if (error != 0) {
                return Fail("cannot read " + name.toStdString(), error);
            }
        } else {
            // A pipe or a terminal: read as the bytes come, the charts growing.
            recording->Watch(input);
        }
    }

    TSpan span;
    if (!AskedSpan(Command, recording->Store(), span)) {
        return TCommandLineConventions::UsageError(TTrendsCommandLine::PROGRAM,
                                                   "--from must come before --to");
    }
    if (Command.Exports()) {
        return DrawImages(Command, *recording, span);
    }

    TTrendsWindow window;
    window.ShowRecording(std::move(recording));
    ShowSpan(window.View(), span);
    window.show();
    QApplication::exec();
    return ExitOk;
}
