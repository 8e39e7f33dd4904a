#include "Application.h"

#include "MessageBox.h"

#include <QFileInfo>

TApplication::TApplication(int& Argc, char** Argv)
    : QApplication(Argc, Argv), FTitle(TitleFromExecutable(applicationFilePath())) {}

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
