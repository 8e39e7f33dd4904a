#pragma once

#include "TimedCapture.h"

#include <QString>

#include <cstdint>

// Where the simulated panel's bytes go: a pseudo-terminal, a serial port or a file.
class TByteSink {
public:
    virtual ~TByteSink() = default;

    // False on a failure that ends the run; Error() then says what went wrong.
    virtual bool Write(const TTimedCapture::TRecord& Chunk) = 0;
    // Whether each chunk waits for its time; a file takes the whole stream at once.
    virtual bool Paced() const { return true; }
    // Bytes that found nobody to take them.
    virtual std::int64_t DroppedCount() const { return 0; }

    const QString& Error() const { return FError; }

protected:
    QString FError;
};
