#include "TrendsProgram.h"

#include "CommandLineConventions.h"
#include "DevicePath.h"
#include "TrendLoader.h"
#include "TrendStore.h"
#include "TrendsExport.h"
#include "TrendsSource.h"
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

} // namespace

int TTrendsProgram::Run(const TTrendsCommandLine& Command) {
    TTrendStore store;
    TTrendLoader loader(store);
    std::unique_ptr<TTrendsSource> live;
    QString sourceName;
    std::string inputName;

    if (!Command.Port.empty()) {
        sourceName = DevicePath(Command.Port);
        live = std::make_unique<TTrendsSource>(loader);
        std::string problem;
        if (!live->OpenPort(sourceName, problem)) {
            return Say(problem, ExitFailure);
        }
    } else {
        inputName = Command.Input.empty() ? "standard input" : Command.Input;
        sourceName = QString::fromStdString(inputName);
        int input = STDIN_FILENO;
        if (!Command.Input.empty()) {
            input = open(Command.Input.c_str(), O_RDONLY | O_CLOEXEC);
            if (input < 0) {
                return Fail("cannot open " + inputName, errno);
            }
        }
        struct stat info = {};
        const bool regular = fstat(input, &info) == 0 && S_ISREG(info.st_mode);
        if (regular || Command.Exports()) {
            const int error = loader.ReadCapture(input);
            if (input != STDIN_FILENO) {
                close(input);
            }
            if (error != 0) {
                return Fail("cannot read " + inputName, error);
            }
        } else {
            // A pipe or a terminal: read as the bytes come, the charts growing.
            live = std::make_unique<TTrendsSource>(loader);
            live->Watch(input);
        }
    }

    TSpan span;
    if (!AskedSpan(Command, store, span)) {
        return TCommandLineConventions::UsageError(TTrendsCommandLine::PROGRAM,
                                                   QStringLiteral("--from must come before --to"));
    }

    if (Command.Exports()) {
        // Never shown: a window would be fitted to a screen, and the image is to have its own
        // size. Drawing it lays it out.
        TTrendsView view(store);
        view.resize(Command.Width, Command.Height);
        ShowSpan(view, span);
        for (const auto& [file, save] : {std::pair{Command.Png, &TTrendsExport::SavePng},
                                         std::pair{Command.Svg, &TTrendsExport::SaveSvg}}) {
            if (file.empty()) {
                continue;
            }
            const QString problem = save(view, QString::fromStdString(file));
            if (!problem.isEmpty()) {
                return Say("cannot write " + file + ": " + problem.toStdString(), ExitFailure);
            }
        }
        if (!loader.Problem().empty()) {
            return Say(inputName + ": " + loader.Problem(), ExitDamaged);
        }
        return ExitOk;
    }

    TTrendsWindow window(store, loader, sourceName);
    if (live) {
        window.Attach(*live);
    }
    ShowSpan(window.View(), span);
    window.show();
    QApplication::exec();
    return ExitOk;
}
