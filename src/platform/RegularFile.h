#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

// A regular file opened for reading under a name the user chose, where the name may stand for
// anything: a FIFO (an open for reading would wait for a writer for ever), a device (opening a
// serial line raises its modem lines), a directory, a socket. Nothing but a regular file is
// even opened:
// - the name is looked at first (links followed);
// - the open does not block (O_NONBLOCK), and fstat on the descriptor must find the same
//   regular file, so that nothing swapped in under the name between the two is read.
// The descriptor is closed with the object.
class TRegularFile {
public:
    enum class TOutcome {
        Opened,   // Fd() reads the file, of Size() bytes
        Missing,  // nothing under the name (a link to nothing included)
        Refused,  // Problem() says why, in words to follow the file's name
        TooLarge, // the file is larger than the limit given
    };

    // Opens Path when it is a regular file of at most Limit bytes.
    static TRegularFile Open(const std::string& Path,
                             std::uintmax_t Limit = std::numeric_limits<std::uintmax_t>::max());

    ~TRegularFile();
    TRegularFile(TRegularFile&& Other) noexcept;
    TRegularFile& operator=(TRegularFile&&) = delete;
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    TOutcome Outcome() const { return FOutcome; }
    int Fd() const { return FFd; }
    std::uintmax_t Size() const { return FSize; }
    // "is a FIFO, not a regular file", "Permission denied", "No such file or directory" …
    const std::string& Problem() const { return FProblem; }

private:
    TRegularFile(TOutcome Outcome, std::string Problem);

    TOutcome FOutcome;
    std::string FProblem;
    int FFd = -1;
    std::uintmax_t FSize = 0;
};
