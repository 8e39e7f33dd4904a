#include "TrendsRecording.h"

#include "RegularFile.h"
#include "TrendsSource.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

TTrendsRecording::TTrendsRecording(QString Name, QString Path)
    : FName(std::move(Name)), FPath(std::move(Path)) {}

TTrendsRecording::~TTrendsRecording() = default;

std::unique_ptr<TTrendsRecording> TTrendsRecording::FromFile(const QString& Path) {
    const std::string name = Path.toStdString();
    const TRegularFile input = TRegularFile::Open(QFile::encodeName(Path).toStdString());
    if (input.Outcome() != TRegularFile::TOutcome::Opened) {
        throw std::runtime_error("cannot open " + name + ": " + input.Problem());
    }
    auto recording = std::make_unique<TTrendsRecording>(Path, Path);
    recording->GuardInput(input.Fd());
    const int error = recording->Read(input.Fd());
    if (error != 0) {
        throw std::runtime_error("cannot read " + name + ": " + std::strerror(error));
    }
    return recording;
}

void TTrendsRecording::GuardInput(int Fd) {
    FGuard = TOutputGuard::ForInput(Fd);
}

int TTrendsRecording::Read(int Fd) {
    return FLoader.ReadCapture(Fd);
}

void TTrendsRecording::Watch(int Fd) {
    FSource = std::make_unique<TTrendsSource>(FLoader);
    FSource->Watch(Fd);
}

bool TTrendsRecording::OpenPort(const QString& DevicePath, std::string& Problem) {
    FSource = std::make_unique<TTrendsSource>(FLoader);
    if (!FSource->OpenPort(DevicePath, Problem)) {
        FSource.reset();
        return false;
    }
    return true;
}
