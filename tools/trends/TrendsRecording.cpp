#include "TrendsRecording.h"

#include "TrendsSource.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

TTrendsRecording::TTrendsRecording(QString Name, QString Path)
    : FName(std::move(Name)), FPath(std::move(Path)) {}

TTrendsRecording::~TTrendsRecording() = default;

std::unique_ptr<TTrendsRecording> TTrendsRecording::FromFile(const QString& Path) {
    const std::string name = Path.toStdString();
    const int input =
        ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (input < 0) {
        throw std::runtime_error("cannot open " + name + ": " + std::strerror(errno));
    }
    struct stat info = {};
    const int statError = ::fstat(input, &info) == 0 ? 0 : errno;
    if (statError != 0 || !S_ISREG(info.st_mode)) {
        ::close(input);
        throw std::runtime_error(
            "cannot open " + name + ": " +
            (statError != 0 ? std::strerror(statError) : "not a regular file"));
    }
    auto recording = std::make_unique<TTrendsRecording>(Path, Path);
    const int error = recording->Read(input);
    ::close(input);
    if (error != 0) {
        throw std::runtime_error("cannot read " + name + ": " + std::strerror(error));
    }
    return recording;
}

int TTrendsRecording::Read(int Fd) {
    FGuard = TOutputGuard::ForInput(Fd);
    return FLoader.ReadCapture(Fd);
}

void TTrendsRecording::Watch(int Fd) {
    FGuard = TOutputGuard::ForInput(Fd);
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
