#pragma once

#include "ChunkSource.h"
#include "TimedCapture.h"

#include <cstdint>

// Sends a capture again. A timed capture keeps its recorded spacing, from its
// first record on; a raw one goes out in frame-sized pieces as fast as the
// line carries them. With Loop, the capture starts over when it ends.
class TCaptureReplay : public TChunkSource {
public:
    static constexpr std::size_t RAW_PIECE = 80;

    TCaptureReplay(TTimedCapture::TContents Contents, bool Loop);

    bool Next(TTimedCapture::TRecord& Out) override;

    std::int64_t ByteCount() const { return FByteCount; }

private:
    TTimedCapture::TContents FContents;
    bool FLoop;
    std::size_t FRecord = 0;
    std::size_t FOffset = 0; // into the current record, for a raw capture
    std::uint64_t FPassStartUs = 0;
    std::uint64_t FLastUs = 0;
    std::uint64_t FLineFreeUs = 0;
    std::int64_t FByteCount = 0;
};
