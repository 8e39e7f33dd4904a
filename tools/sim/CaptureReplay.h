#pragma once

#include "ByteInput.h"
#include "CaptureReader.h"
#include "ChunkSource.h"
#include "TimedCapture.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Sends a capture again, read from its input a block at a time. A timed capture keeps its
// recorded spacing, from its first record on (a record stamped before the one ahead of it goes
// straight after that one); a raw one goes out in frame-sized pieces as fast as the line carries
// them. With Loop, the input is read again from its start when it ends.
class TCaptureReplay : public TChunkSource {
public:
    static constexpr std::size_t RAW_PIECE = 80;
    using TProblemHandler = std::function<void(const std::string& Problem)>;

    TCaptureReplay(TByteInput& Input, bool Loop);

    // Told of each damage of the capture as the first pass meets it, in TCaptureReader's words.
    void SetOnProblem(TProblemHandler Handler) { FOnProblem = std::move(Handler); }

    // Reads on to the first byte to send. False when the capture holds none, or when the input
    // failed (its own Error() then says how).
    bool HasBytes();

    // False at the end, and when the input failed.
    bool Next(TTimedCapture::TRecord& Out) override;

    std::int64_t ByteCount() const { return FByteCount; }

private:
    void StartPass();
    bool ReadBlock();
    void ReportProblems();
    void QueueRaw(const std::uint8_t* Data, std::size_t Count, bool Last);

    TByteInput& FInput;
    bool FLoop;
    TProblemHandler FOnProblem;
    std::unique_ptr<TCaptureReader> FReader;
    std::vector<std::uint8_t> FBlock;
    bool FInputEnded = false;
    bool FInputFailed = false;
    bool FFirstPass = true;
    std::size_t FProblemsReported = 0;

    // Pieces read and not yet handed out: a block's worth at most.
    std::deque<TTimedCapture::TRecord> FPending;
    bool FPendingTimed = false;     // pieces of a timed capture carry their time already
    std::vector<std::uint8_t> FRaw; // raw bytes short of a piece
    bool FPassHasBytes = false;
    bool FPassHasFirstTime = false;
    std::uint64_t FFirstUs = 0;  // the first record's time, in this pass
    std::uint64_t FRecordUs = 0; // when the record being read goes out

    std::uint64_t FPassStartUs = 0;
    std::uint64_t FLastUs = 0;
    std::uint64_t FLineFreeUs = 0;
    std::int64_t FByteCount = 0;
};
