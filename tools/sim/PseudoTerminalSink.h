#pragma once

#include "ByteSink.h"

#include <QString>

#include <chrono>

// A pseudo-terminal standing in for the panel's serial port: programs open
// SlavePath() as if it were the port.
//
// Bytes that no program reads within a quarter of a second are dropped, as a
// panel's frames are with nothing plugged in or with a receiver that has stopped
// reading, so a program that opens the port late reads fresh frames, not a
// backlog. The slave is in raw mode, so the line discipline passes every byte
// unchanged.
class TPseudoTerminalSink : public TByteSink {
public:
    TPseudoTerminalSink() = default;
    ~TPseudoTerminalSink() override;
    TPseudoTerminalSink(const TPseudoTerminalSink&) = delete;
    TPseudoTerminalSink& operator=(const TPseudoTerminalSink&) = delete;

    // False, with Error set, when no pseudo-terminal can be had.
    bool Open();
    const QString& SlavePath() const { return FSlavePath; }

    // Makes Path a symbolic link to the slave, replacing an earlier link but
    // never a file of another kind. The link goes when this object does.
    bool MakeLink(const QString& Path);

    // Returns once a program has the slave open; false when a stop was requested first.
    bool WaitForReader();

    bool Write(const TTimedCapture::TRecord& Chunk) override;
    std::int64_t DroppedCount() const override { return FDropped; }

    // Gives the reading program up to a second to take what it has not read
    // yet: closing the master throws away what the slave still holds.
    void Drain();

private:
    // Drops what has waited unread for longer than a reader may take.
    void DropStaleBytes();
    // Bytes in the slave's input queue; -1 when that cannot be asked.
    int Unread() const;

    int FMaster = -1;
    // Our own descriptor of the slave, kept from the start: it counts the bytes not yet
    // read, which a second open could not do once a reader holds the port exclusively
    // (only root may open it then).
    int FSlave = -1;
    // Reports the slave's opens. Our own descriptor keeps the master from reporting a
    // hang-up while nobody else has the slave open, so the first reader is seen here.
    int FOpenWatch = -1;
    std::chrono::steady_clock::time_point FLastEmpty;
    QString FSlavePath;
    QString FLinkPath;
    std::int64_t FDropped = 0;
};
