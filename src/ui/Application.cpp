#include "Application.h"

#include "MessageBox.h"

#include <QByteArray>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Qt ends a program whose window system cannot be reached with abort() and a text about
// reinstalling it, after warnings naming the plugins it tried. While the application object
// is built, messages are held back: a failed platform start becomes this one line and exit
// status 1; otherwise they are let through once the object exists.
constexpr const char* NoDisplay =
    "no display could be opened: set DISPLAY, or start the monitor from a desktop session; "
    "QT_QPA_PLATFORM=offscreen runs it without a screen";

struct THeldMessage {
    QtMsgType Type;
    QByteArray File;
    int Line;
    QByteArray Function;
    QByteArray Category;
    QString Text;
};

QtMessageHandler PreviousHandler = nullptr;
std::vector<THeldMessage> HeldMessages;

void ReleaseStartMessages() {
    qInstallMessageHandler(PreviousHandler);
    for (const THeldMessage& held : HeldMessages) {
        const QMessageLogContext context(held.File.constData(), held.Line,
                                         held.Function.constData(), held.Category.constData());
        qt_message_output(held.Type, context, held.Text);
    }
    HeldMessages.clear();
}

void HoldStartMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    if (Type == QtFatalMsg && Text.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, NoDisplay);
        std::_Exit(1);
    }
    HeldMessages.push_back(
        {Type, Context.file, Context.line, Context.function, Context.category, Text});
    if (Type == QtFatalMsg) {
        // Any other failure is told as Qt tells it, before Qt ends the program.
        ReleaseStartMessages();
    }
}

int& HoldStartMessages(int& Argc) {
    PreviousHandler = qInstallMessageHandler(HoldStartMessage);
    return Argc;
}

} // namespace

TApplication::TApplication(int& Argc, char** Argv)
    : QApplication(HoldStartMessages(Argc), Argv),
      FTitle(TitleFromExecutable(applicationFilePath())) {
    ReleaseStartMessages();
}

QString TApplication::TitleFromExecutable(const QString& ExecutablePath) {
    const QString fileName = QFileInfo(ExecutablePath).fileName();
    const QString stem = fileName.left(fileName.indexOf(QLatin1Char('.')));
    return stem.left(1) + stem.mid(1).toLower();
}

QString TApplication::ErrorBoxText(const QString& Message) {
    if (!Message.isEmpty() && Message.back() > QLatin1Char('.')) {
        return Message + QLatin1Char('.');
    }
    return Message;
}

void TApplication::ShowError(const QString& Message) const {
    ShowMessageBox({FTitle, ErrorBoxText(Message), QMessageBox::Critical});
}

void TApplication::ShowException(const std::exception& Error) const {
    ShowError(QString::fromUtf8(Error.what()));
}

void TApplication::HandleFailure(const std::exception& Failure) noexcept {
    ShowException(Failure);
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    bool handled = false;
    CatchAtQtBoundary([&] { handled = QApplication::notify(Receiver, Event); });
    return handled;
}
