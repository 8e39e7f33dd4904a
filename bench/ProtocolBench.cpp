// The protocol core on its own: frame assembly with the checksum, and the
// decoding of one frame into its display texts.

#include "BenchStreams.h"
#include "FrameAssembler.h"
#include "StatusDecoder.h"
#include "StatusJson.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

enum class TStream { Valid, Random, AllSync };
enum class TFeed { Chunks, ByteAtATime };

// The size of a typical read from the port or from a file.
constexpr std::size_t ChunkSize = 4096;

std::vector<std::uint8_t> MakeStream(TStream Kind, std::size_t Bytes) {
    switch (Kind) {
    case TStream::Valid:
        return ValidFrames(Bytes);
    case TStream::Random:
        return RandomBytes(Bytes);
    case TStream::AllSync:
        break;
    }
    return AllSyncBytes(Bytes);
}

void BM_Assembler(benchmark::State& State, TStream Kind, TFeed Feed) {
    // The worst case is slow enough that a smaller input still gives a steady figure.
    const std::vector<std::uint8_t> stream =
        MakeStream(Kind, Kind == TStream::AllSync ? (256u << 10) : (4u << 20));
    std::int64_t frames = 0;
    TFrameAssembler assembler([&frames](const std::uint8_t*) { ++frames; });
    for (auto _ : State) {
        if (Feed == TFeed::Chunks) {
            for (std::size_t at = 0; at < stream.size(); at += ChunkSize) {
                assembler.ProcessBytes(stream.data() + at, std::min(ChunkSize, stream.size() - at));
            }
        } else {
            for (std::uint8_t byte : stream) {
                assembler.ProcessByte(byte);
            }
        }
        benchmark::DoNotOptimize(frames);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * stream.size()));
    State.counters["valid"] = benchmark::Counter(static_cast<double>(assembler.ValidCount()));
    State.counters["frames"] = benchmark::Counter(static_cast<double>(assembler.PacketCount()));
}

BENCHMARK_CAPTURE(BM_Assembler, valid_frames, TStream::Valid, TFeed::Chunks);
BENCHMARK_CAPTURE(BM_Assembler, random_bytes, TStream::Random, TFeed::Chunks);
BENCHMARK_CAPTURE(BM_Assembler, all_sync_bytes, TStream::AllSync, TFeed::Chunks);
BENCHMARK_CAPTURE(BM_Assembler, valid_frames_byte_at_a_time, TStream::Valid, TFeed::ByteAtATime);
BENCHMARK_CAPTURE(BM_Assembler, random_bytes_byte_at_a_time, TStream::Random, TFeed::ByteAtATime);
BENCHMARK_CAPTURE(BM_Assembler, all_sync_bytes_byte_at_a_time, TStream::AllSync,
                  TFeed::ByteAtATime);

constexpr std::size_t FrameVariety = 1024;

// One frame to all of its texts, the texts' storage reused as the window reuses it.
void BM_DecodeFrame(benchmark::State& State) {
    const std::vector<std::uint8_t> frames =
        ValidFrames(FrameVariety * TFrameAssembler::FRAME_SIZE);
    const TStatusDecoder decoder(".");
    TStatusTexts texts;
    std::size_t next = 0;
    for (auto _ : State) {
        decoder.Decode(frames.data() + next * TFrameAssembler::FRAME_SIZE, texts);
        benchmark::DoNotOptimize(texts);
        next = (next + 1) % FrameVariety;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_DecodeFrame);

// The same, into a fresh value each time, as a caller keeping every frame would.
void BM_DecodeFrameToNewTexts(benchmark::State& State) {
    const std::vector<std::uint8_t> frames =
        ValidFrames(FrameVariety * TFrameAssembler::FRAME_SIZE);
    const TStatusDecoder decoder(".");
    std::size_t next = 0;
    for (auto _ : State) {
        TStatusTexts texts = decoder.Decode(frames.data() + next * TFrameAssembler::FRAME_SIZE);
        benchmark::DoNotOptimize(texts);
        next = (next + 1) % FrameVariety;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_DecodeFrameToNewTexts);

// One frame to views of its texts, as the command-line decoder reads them.
void BM_DecodeFrameToViews(benchmark::State& State) {
    const std::vector<std::uint8_t> frames =
        ValidFrames(FrameVariety * TFrameAssembler::FRAME_SIZE);
    const TStatusDecoder decoder(".");
    TStatusViews views;
    std::size_t next = 0;
    for (auto _ : State) {
        decoder.Decode(frames.data() + next * TFrameAssembler::FRAME_SIZE, views);
        benchmark::DoNotOptimize(views);
        next = (next + 1) % FrameVariety;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_DecodeFrameToViews);

// One frame's views to its JSON line, the decoder's own share of the work.
void BM_StatusJsonLine(benchmark::State& State) {
    const std::vector<std::uint8_t> frames =
        ValidFrames(FrameVariety * TFrameAssembler::FRAME_SIZE);
    const TStatusDecoder decoder(".");
    std::vector<TStatusViews> views(FrameVariety);
    for (std::size_t i = 0; i < FrameVariety; ++i) {
        decoder.Decode(frames.data() + i * TFrameAssembler::FRAME_SIZE, views[i]);
    }
    std::vector<char> line(64 * 1024);
    std::size_t next = 0;
    for (auto _ : State) {
        char* end = WriteStatusJson(line.data(), views[next]);
        benchmark::DoNotOptimize(end);
        next = (next + 1) % FrameVariety;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_StatusJsonLine);

} // namespace
