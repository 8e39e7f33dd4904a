#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes a timed capture (TTimedCapture) as the bytes come off the line, so that the
// simulator can replay it with its timing and the decoder can decode it again.
class TCaptureRecorder {
public:
    TCaptureRecorder() = default;
    ~TCaptureRecorder();
    TCaptureRecorder(const TCaptureRecorder&) = delete;
    TCaptureRecorder& operator=(const TCaptureRecorder&) = delete;

    // Creates Path, or empties it, and writes the capture's first line. Returns 0 or errno.
    int Create(const std::string& Path);

    // Adds one piece received TimeUs microseconds after the recording started. Pieces are
    // held in memory and written in blocks; Flush writes them at once.
    void Append(std::uint64_t TimeUs, const std::uint8_t* Data, std::size_t Count);
    // Writes what is held. Returns 0, or the errno of the first write that failed; after a
    // failure nothing more is written.
    int Flush();
    // Flushes and closes the file. Returns 0 or the first errno met.
    int Close();

    int Error() const { return FError; }

private:
    int FFd = -1;
    int FError = 0;
    std::string FPending;
};
