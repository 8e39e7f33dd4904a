#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// Whether an image may be written under a name a user gave: never over the recording it is
// drawn from, however the name reaches it (the same name, another name of the folder, a
// symbolic or a hard link, the file standard input was redirected from), and never over any
// other timed capture, which an image's name forgotten on the command line would otherwise
// take the place of ("--png week.capture < /dev/null").
class TOutputGuard {
public:
    // No input to keep safe but the captures (a live port).
    TOutputGuard() = default;
    // The input read through InputFd: a file, or standard input, whatever it was redirected
    // from.
    static TOutputGuard ForInput(int InputFd);

    // Empty when Path may be written; otherwise why not, in words to follow the name.
    std::string Refusal(const std::string& Path) const;

private:
    struct TIdentity {
        dev_t Device;
        ino_t Inode;
    };
    std::optional<TIdentity> FInput;
};
