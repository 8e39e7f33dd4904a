#pragma once

#include "OutputGuard.h"
#include "TrendLoader.h"
#include "TrendStore.h"

#include <QString>

#include <memory>
#include <string>

class TTrendsSource;

// One recording the trends window shows: its frames, the loader that fills them, its name
// as the window names it, the file it was read from (for the recent files), and for a live
// input the source that goes on feeding it. Images drawn from it never replace its input
// (Guard).
class TTrendsRecording {
public:
    // Name: as the window's title and status line say it (a file, "standard input", a
    // device); Path: the file's path, empty for another input.
    explicit TTrendsRecording(QString Name = {}, QString Path = {});
    ~TTrendsRecording();
    TTrendsRecording(const TTrendsRecording&) = delete;
    TTrendsRecording& operator=(const TTrendsRecording&) = delete;

    // The capture file Path, read whole; only a regular file is read (a FIFO, a device or a
    // directory dropped on the window would block it or never end). Throws
    // std::runtime_error "cannot open PATH: why" or "cannot read PATH: why".
    static std::unique_ptr<TTrendsRecording> FromFile(const QString& Path);

    // The input Fd is what images drawn from the recording never replace (Guard): said before
    // anything is read from it or written.
    void GuardInput(int Fd);
    // Reads a whole capture from Fd. Returns 0, or the errno of the read that failed.
    int Read(int Fd);
    // A live input: the bytes of a pipe or terminal as they come, or a serial port (false
    // with Problem saying why when it cannot be opened).
    void Watch(int Fd);
    bool OpenPort(const QString& DevicePath, std::string& Problem);

    const QString& Name() const { return FName; }
    const QString& Path() const { return FPath; }
    // Whether anything is shown at all: not the empty window's recording.
    bool Named() const { return !FName.isEmpty(); }
    const TTrendStore& Store() const { return FStore; }
    const TTrendLoader& Loader() const { return FLoader; }
    TTrendsSource* Source() const { return FSource.get(); }
    const TOutputGuard& Guard() const { return FGuard; }

private:
    QString FName;
    QString FPath;
    TTrendStore FStore;
    TTrendLoader FLoader{FStore};
    TOutputGuard FGuard;
    std::unique_ptr<TTrendsSource> FSource;
};
