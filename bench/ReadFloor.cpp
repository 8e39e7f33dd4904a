// The floor the command-line decoder is measured against: read a capture in
// the decoder's blocks and compute the checksum of every 80-byte block, as
// the least any decoder of the line must do. Prints how many blocks matched.
// Not a test.
//
// Run: rxp4417-read-floor FILE

#include "Crc8.h"
#include "FrameAssembler.h"

#include <cstdio>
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
    // A multiple of the frame size near the decoder's 64 KiB, so blocks never straddle reads.
    std::vector<std::uint8_t> block(Frame * 819);
    long matched = 0;
    for (;;) {
        const ssize_t count = ::read(input, block.data(), block.size());
        if (count <= 0) {
            break;
        }
        for (std::size_t at = 0; at + Frame <= static_cast<std::size_t>(count); at += Frame) {
            matched +=
                Crc8(block.data() + at, TFrameAssembler::CHECKSUM_LENGTH) == block[at + Frame - 1];
        }
    }
    ::close(input);
    std::printf("blocks matching=%ld\n", matched);
    return 0;
}
