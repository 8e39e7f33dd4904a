#pragma once

#include <cstddef>
#include <string>

// A small file a program is handed to read whole: the monitor's settings file, the bridge's
// configuration and password files. What lies under the name is the user's to choose, so the
// name may stand for anything: a FIFO (an open for reading would wait for a writer for ever),
// a device (/dev/zero reads without end), a directory, a socket, a sparse file of gigabytes.
// Only a regular file of at most Limit bytes is read, and it is read through the descriptor
// that was checked (TRegularFile):
// - the name is looked at first (links followed), so that nothing but a regular file is even
//   opened: opening a device has effects of its own (a serial line raises its modem lines);
// - the open does not block (O_NONBLOCK), and fstat on the descriptor must find the same
//   regular file, so that nothing swapped in under the name between the two is read;
// - no more than Limit + 1 bytes are read, whatever the file grows to meanwhile.
class TSmallFile {
public:
    enum class TOutcome {
        Read,    // Text holds the whole file
        Missing, // nothing under the name (a link to nothing included)
        Refused, // Problem says why, in words to follow the file's name
    };
    struct TResult {
        TOutcome Outcome = TOutcome::Missing;
        std::string Text;
        std::string Problem;
    };

    // The limit for a settings or configuration file: a file larger than this is not one.
    static constexpr std::size_t SettingsLimit = std::size_t{1} << 20;

    static TResult Read(const std::string& Path, std::size_t Limit);

    // Limit as a reader says it: "1 MiB", "64 KiB", "100 bytes".
    static std::string LimitText(std::size_t Limit);
};
