#pragma once

#include "TimedCapture.h"

// The bytes to put on the line, each piece with the time (microseconds from the
// start of sending) at which it is due. Times never decrease.
class TChunkSource {
public:
    virtual ~TChunkSource() = default;
    // False when there is nothing more to send.
    virtual bool Next(TTimedCapture::TRecord& Out) = 0;
};
