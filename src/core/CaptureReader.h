#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The one reader of captures of the serial line, fed as the bytes come, in pieces of any
// size, whatever the capture's length: a timed capture (it starts with TTimedCapture::MAGIC)
// is unwrapped into the bytes of its records, each with its time; anything else is a raw
// capture, its bytes as they are. Only the first bytes are held back, and only for as long as
// they could still be the magic line, so a live pipe is passed on without delay.
class TCaptureReader {
public:
    // TimeUs: microseconds since the recording started; none for a raw capture. A record
    // may come in several pieces, each with the record's time. Returns false to stop.
    using TPieceHandler = std::function<bool(std::optional<std::uint64_t> TimeUs,
                                             const std::uint8_t* Data, std::size_t Count)>;
    // The start of each record of a timed capture, before its bytes (a record may hold none).
    using TRecordHandler = std::function<void(std::uint64_t TimeUs, std::uint32_t Length)>;

    explicit TCaptureReader(TPieceHandler OnPiece, TRecordHandler OnRecord = {});

    // Both return false once the handler has stopped the reading. End comes after the last
    // byte.
    bool Feed(const std::uint8_t* Data, std::size_t Count);
    bool End();

    bool Timed() const { return FState == TState::Records; }
    // The damage found so far, in the order it was met: a record that goes back in time, one
    // timed past TTimedCapture::MAX_TIME_US (the first such record only, each; its bytes come
    // with the time of the record before), a capture that ends inside a record. Every byte
    // that could be read is handed on all the same.
    const std::vector<std::string>& Problems() const { return FProblems; }
    // The same in one text, "; " between them; empty while the capture is well formed.
    std::string Problem() const;

private:
    enum class TState { Magic, Raw, Records };

    bool Emit(std::optional<std::uint64_t> TimeUs, const std::uint8_t* Data, std::size_t Count);
    bool FeedRecords(const std::uint8_t* Data, std::size_t Count);
    void StartRecord();

    TPieceHandler FOnPiece;
    TRecordHandler FOnRecord;
    TState FState = TState::Magic;
    bool FStopped = false;
    std::string FMagicSeen;    // the first bytes, while they match the magic line
    std::uint64_t FOffset = 0; // bytes of the capture consumed
    // The record being read: its header as far as it has come, then the bytes still due.
    std::uint8_t FHeader[12] = {};
    std::size_t FHeaderHave = 0;
    std::uint64_t FRecordOffset = 0;
    std::uint64_t FTimeUs = 0;
    std::uint64_t FLength = 0;
    std::uint64_t FLeft = 0;
    std::uint64_t FLatestUs = 0;
    bool FWentBack = false;
    bool FBeyondSpan = false;
    std::vector<std::string> FProblems;
};
