#include "CommandLineConventions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

void TCommandLineConventions::PrintVersion(const char* Program) {
    std::printf("%s %s\n", Program, RXP4417_VERSION);
}

int TCommandLineConventions::UsageError(const char* Program, const QString& Problem) {
    std::fprintf(stderr, "%s: %s\n", Program, Problem.toLocal8Bit().constData());
    return TryHelp(Program);
}

int TCommandLineConventions::TryHelp(const char* Program) {
    std::fprintf(stderr, "Try '%s --help'.\n", Program);
    return ExitUsage;
}

QString TCommandLineConventions::HelpText(const QCommandLineParser& Parser, const char* Program) {
    // Qt's usage line starts with the program's first argument, which is whatever path the
    // program was started by.
    QString text = Parser.helpText();
    const QString started = QStringLiteral("Usage: ") + QCoreApplication::arguments().value(0);
    if (text.startsWith(started)) {
        text.replace(0, started.size(), QStringLiteral("Usage: ") + QLatin1String(Program));
    }
    return text;
}
