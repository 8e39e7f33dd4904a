#include "LineRecording.h"

#include "FailureHandler.h"
#include "LineEvents.h"

#include <QFile>

#include <cstring>
#include <stdexcept>

namespace {

std::runtime_error RecordingFailure(const char* What, const QString& Path, int Error) {
    return std::runtime_error(
        QStringLiteral("%1 %2: %3")
            .arg(QLatin1String(What), Path, QString::fromLocal8Bit(std::strerror(Error)))
            .toStdString());
}

} // namespace

TLineRecording::TLineRecording(const TLineEvents& Line, QObject* Parent)
    : QObject(Parent), FLine(Line) {}

void TLineRecording::Start(const QString& Path) {
    FPath = Path;
    FStarted = std::chrono::steady_clock::now();
    if (const int error = FRecorder.Create(QFile::encodeName(Path).toStdString())) {
        throw RecordingFailure("Cannot create the recording", Path, error);
    }
    if (!FReceiving) {
        FReceiving = connect(&FLine, &TLineEvents::Received, this,
                             [this](const std::uint8_t* Data, std::size_t Count) {
                                 CatchAtQtBoundary([&] { Received(Data, Count); });
                             });
    }
}

// Written at once, piece by piece: what the window has shown is in the file, should the
// program be killed.
void TLineRecording::Received(const std::uint8_t* Data, std::size_t Count) {
    const auto since = std::chrono::steady_clock::now() - FStarted;
    FRecorder.Append(static_cast<std::uint64_t>(
                         std::chrono::duration_cast<std::chrono::microseconds>(since).count()),
                     Data, Count);
    if (const int error = FRecorder.Flush()) {
        disconnect(FReceiving);
        throw RecordingFailure("Cannot write the recording", FPath, error);
    }
}
