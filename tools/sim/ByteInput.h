#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Where a scenario or a capture is read from, a block at a time, so that the simulator's memory
// stays the same whatever the file's size (a FIFO, /dev/zero, a capture of days).
class TByteInput {
public:
    virtual ~TByteInput() = default;

    // Up to Count bytes into Data: how many were read, 0 at the end; -1 on a failure, which
    // Error() then names.
    virtual std::ptrdiff_t Read(std::uint8_t* Data, std::size_t Count) = 0;
    // Back to the first byte, for a loop. False, with Error() set, when the input cannot go back.
    virtual bool Rewind() = 0;

    const QString& Error() const { return FError; }

protected:
    QString FError;
};
