#pragma once

#include "ByteSink.h"

#include <QString>

// A pseudo-terminal standing in for the panel's serial port: programs open
// SlavePath() as if it were the port.
//
// Only the master side stays open here. While no program has the slave open
// the bytes are dropped, as a panel's would be with nothing plugged in, so a
// program that opens the port later reads fresh frames, not a backlog. The
// slave is in raw mode, so the line discipline passes every byte unchanged.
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
    bool HasReader() const;

    int FMaster = -1;
    QString FSlavePath;
    QString FLinkPath;
    std::int64_t FDropped = 0;
};
