#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Reads a capture of the serial line as it comes, in blocks of fixed size, whatever its
// length: a timed capture (it starts with TTimedCapture::MAGIC) is unwrapped into the bytes
// of its records, each with its time; anything else is a raw capture, its bytes as they are.
// Only the first bytes are held back, and only for as long as they could still be the
// magic line, so a live pipe is passed on without delay.
class TCaptureReader {
public:
    // TimeUs: microseconds since the recording started; none for a raw capture. A record
    // may come in several pieces, each with the record's time. Returns false to stop.
    using TPieceHandler = std::function<bool(std::optional<std::uint64_t> TimeUs,
                                             const std::uint8_t* Data, std::size_t Count)>;

    explicit TCaptureReader(TPieceHandler OnPiece);

    // Reads Fd to its end, or until the handler stops it. Returns 0, or the errno of the read
    // that failed.
    int ReadFrom(int Fd);

    // The same on bytes already in memory, cut in any way; End after the last of them.
    // Both return false once the handler has stopped the reading.
    bool Feed(const std::uint8_t* Data, std::size_t Count);
    bool End();

    bool Timed() const { return FState == TState::Records; }
    // Empty while the capture is well formed; otherwise where it is damaged, in the words of
    // TTimedCapture::Parse.
    const std::string& Problem() const { return FProblem; }

private:
    enum class TState { Magic, Raw, Records };

    bool Emit(std::optional<std::uint64_t> TimeUs, const std::uint8_t* Data, std::size_t Count);
    bool FeedRecords(const std::uint8_t* Data, std::size_t Count);

    TPieceHandler FOnPiece;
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
    std::string FProblem;
};
