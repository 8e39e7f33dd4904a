#pragma once

#include "FrameAssembler.h"
#include "StatusDecoder.h"
#include "StatusTexts.h"
#include "Timeline.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class TCaptureRecorder;

// Turns the panel's serial byte stream into JSON lines. Memory stays the same whatever the
// input's size: bytes are read and lines written in blocks of fixed size.
class TCaptureDecoder {
public:
    // Frames: one line per frame whose checksum matches (StatusJson.h). Changes: the event
    // timeline (TimelineJson.h): a line for each frame that changed an item, the first frame
    // giving the whole state, and the link's health as events of their own. Csv: a header
    // row, then a row per frame whose checksum matches (StatusCsv.h).
    enum class TOutput { Frames, Changes, Csv };

    // Where the timeline's lines take their times from.
    using TClock = TTimeline::TClock;

    // Lines go to Output, which stays the caller's; voltages use DecimalSeparator, except in
    // the spreadsheet rows, which always use a point.
    TCaptureDecoder(std::FILE* Output, std::string DecimalSeparator, TOutput Kind = TOutput::Frames,
                    TClock Clock = TClock::System());
    TCaptureDecoder(const TCaptureDecoder&) = delete;
    TCaptureDecoder& operator=(const TCaptureDecoder&) = delete;

    // Feeds bytes in the order they came off the line, split in any way.
    void Feed(const std::uint8_t* Data, std::size_t Count);
    // Feeds everything read from Fd up to its end: a raw capture, or the bytes of a timed
    // capture's records (CaptureReader.h). Unless Fd is a regular file, the output is flushed
    // after every read, so that a pipe passes the lines on as the bytes come.
    // With a Recorder every piece is recorded too: a timed capture's with its own time, a
    // pipe's or a terminal's with the time it was read, a regular file's at time 0 (a file
    // holds no timing).
    // Returns 0, or the errno of the read that failed. Stops early once the output or the
    // recording has failed.
    int FeedFrom(int Fd, TCaptureRecorder* Recorder = nullptr);
    // Empty unless the last FeedFrom met a damaged timed capture: where it is damaged.
    const std::string& InputProblem() const { return FInputProblem; }

    // The timeline only: Seconds have passed without a valid frame. Writes the link health
    // not yet reported and a "no frame" event; the next valid frame comes after a "frames
    // resumed" event.
    void ReportSilence(double Seconds);

    // Writes out the lines still held and flushes Output. Returns 0, or the errno of the
    // first write that failed.
    int Flush();
    // At the end of the input: the timeline's link health not yet reported, then Flush.
    int Finish();

    const TFrameAssembler& Assembler() const { return FAssembler; }
    // Lines produced so far.
    std::int64_t LineCount() const { return FFrameLines + FTimeline.LineCount(); }

private:
    void WriteFrame(const std::uint8_t* Frame);
    TLinkCounts LinkCounts() const;
    // Room for Bytes more after the output held.
    char* PendingRoom(std::size_t Bytes);
    // Adds FLines to the output held.
    void AddLines();
    void WritePending();

    std::FILE* FOutput;
    TOutput FKind;
    TClock FClock;
    TStatusDecoder FDecoder;
    TStatusViews FViews;
    TStatusTexts FTexts;
    // The output not yet written: the first FPendingSize bytes. Frame lines are
    // written here in place; other lines are made in FLines first.
    std::vector<char> FPending;
    std::size_t FPendingSize = 0;
    std::string FLines;
    std::int64_t FFrameLines = 0;
    int FOutputError = 0;
    std::string FInputProblem;
    std::optional<std::uint64_t> FCaptureUs; // the time of the bytes being fed, if known

    TTimeline FTimeline;

    TFrameAssembler FAssembler;
};
