#pragma once

#include "FrameAssembler.h"
#include "StatusDecoder.h"
#include "StatusTexts.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Turns a raw capture of the panel's serial line into JSON lines, one per
// frame whose checksum matches. Memory stays the same whatever the input's
// size: bytes are read and lines written in blocks of fixed size.
class TCaptureDecoder {
public:
    // Lines go to Output, which stays the caller's; voltages use DecimalSeparator.
    TCaptureDecoder(std::FILE* Output, std::string DecimalSeparator);
    TCaptureDecoder(const TCaptureDecoder&) = delete;
    TCaptureDecoder& operator=(const TCaptureDecoder&) = delete;

    // Feeds bytes in the order they came off the line, split in any way.
    void Feed(const std::uint8_t* Data, std::size_t Count);
    // Feeds everything read from Fd up to its end. Returns 0, or the errno
    // of the read that failed. Stops early once the output has failed.
    int FeedFrom(int Fd);
    // Writes out the lines still held and flushes Output. Returns 0, or the
    // errno of the first write that failed.
    int Flush();

    const TFrameAssembler& Assembler() const { return FAssembler; }
    // Lines produced so far, one per valid frame.
    std::int64_t LineCount() const { return FLineCount; }

private:
    void WriteFrame(const std::uint8_t* Frame);
    void WritePending();

    std::FILE* FOutput;
    TStatusDecoder FDecoder;
    TStatusTexts FTexts;
    std::string FPending;
    std::int64_t FLineCount = 0;
    int FOutputError = 0;
    TFrameAssembler FAssembler;
};
