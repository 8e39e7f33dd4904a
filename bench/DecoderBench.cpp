// The command-line decoder's work end to end: a 100 MB capture read from a
// file, assembled, decoded and written as JSON lines to /dev/null.

#include "BenchStreams.h"
#include "CaptureDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// 104857600 bytes, which is 1310720 frames of 80 bytes.
constexpr std::size_t CaptureBytes = 100u << 20;

// The capture file, made once and removed at exit.
class TCaptureFile {
public:
    TCaptureFile() {
        FPath = (std::filesystem::temp_directory_path() / "rxp4417-bench-XXXXXX").string();
        // mkstemp replaces the X's in FPath itself, so the member holds the real name from here
        // on.
        const int fd = mkstemp(FPath.data());
        if (fd < 0) {
            throw std::runtime_error("cannot make " + FPath);
        }
        const std::vector<std::uint8_t> capture = ValidFrames(CaptureBytes);
        const bool written =
            write(fd, capture.data(), capture.size()) == static_cast<ssize_t>(capture.size());
        close(fd);
        if (!written) {
            throw std::runtime_error("cannot write " + FPath);
        }
    }
    ~TCaptureFile() { std::remove(FPath.c_str()); }
    // Not copyable, because each copy's destructor would remove the same file.
    TCaptureFile(const TCaptureFile&) = delete;
    TCaptureFile& operator=(const TCaptureFile&) = delete;

    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

void BM_DecoderEndToEnd(benchmark::State& State) {
    // Static, so the capture is built on the first call, outside the timed loop, and any later
    // call reuses it.
    static const TCaptureFile capture;
    std::FILE* sink = std::fopen("/dev/null", "w");
    std::int64_t lines = 0;
    std::int64_t bytes = 0;
    for (auto _ : State) {
        const int input = open(capture.Path().c_str(), O_RDONLY);
        TCaptureDecoder decoder(sink, ".");
        // The checks run in order, so nothing is read from a descriptor that failed to open. Flush
        // is part of the timed work.
        if (input < 0 || decoder.FeedFrom(input) != 0 || decoder.Flush() != 0) {
            State.SkipWithError("the capture could not be decoded");
        }
        close(input);
        // Overwritten on each pass, so both hold the figures of a single pass; the byte total
        // below is therefore multiplied by the iterations.
        lines = decoder.LineCount();
        bytes = decoder.Assembler().ByteCount();
    }
    std::fclose(sink);
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * bytes);
    State.counters["lines"] = benchmark::Counter(static_cast<double>(lines));
}
// A fixed count of three passes, each over the whole capture, instead of letting the library
// choose one.
BENCHMARK(BM_DecoderEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
