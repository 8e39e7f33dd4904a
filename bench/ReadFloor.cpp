// The floor the command-line decoder is measured against: read a capture in
// the decoder's blocks, compute the checksum of every 80-byte block and, for each
// that matches, write as many bytes as the decoder writes for a frame (a copy of a
// fixed 733-byte line) to standard output, in blocks as the decoder does: the least
// any decoder of the line into JSON lines must do. Says how many blocks matched on
// standard error. Not a test.
//
// Run: rxp4417-read-floor FILE > OUTPUT

#include "Crc8.h"
#include "FrameAssembler.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const int input = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        std::perror(argv[1]);
        return 1;
    }
    constexpr std::size_t Frame = TFrameAssembler::FRAME_SIZE;
    // The length of a JSON line of the decoder's for a typical frame, its newline included.
    constexpr std::size_t LineLength = 733;
    // The decoder's output block.
    constexpr std::size_t OutputBlock = 64 * 1024;
    std::vector<char> line(LineLength, '"');
    line.back() = '\n';
    std::vector<char> output(OutputBlock + LineLength);
    std::size_t pending = 0;
    // A multiple of the frame size near the decoder's 64 KiB, so blocks never straddle reads.
    std::vector<std::uint8_t> block(Frame * 819);
    long matched = 0;
    bool written = true;
    for (;;) {
        const ssize_t count = ::read(input, block.data(), block.size());
        if (count <= 0) {
            break;
        }
        for (std::size_t at = 0; at + Frame <= static_cast<std::size_t>(count); at += Frame) {
            if (Crc8(block.data() + at, TFrameAssembler::CHECKSUM_LENGTH) !=
                block[at + Frame - 1]) {
                continue;
            }
            ++matched;
            std::memcpy(output.data() + pending, line.data(), LineLength);
            pending += LineLength;
            if (pending >= OutputBlock) {
                written = written && std::fwrite(output.data(), 1, pending, stdout) == pending;
                pending = 0;
            }
        }
    }
    ::close(input);
    written = written && std::fwrite(output.data(), 1, pending, stdout) == pending &&
              std::fflush(stdout) == 0;
    std::fprintf(stderr, "blocks matching=%ld\n", matched);
    if (!written) {
        std::perror("standard output");
        return 1;
    }
    return 0;
}
