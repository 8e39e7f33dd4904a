// The readers of the serial line's captures agree on every input: the capture read whole, read
// in pieces the fuzzer chooses, decoded from a file by the decoder and replayed from an input
// read in blocks by the simulator give the same bytes, the same times and the same damage; a
// well-formed timed capture encodes back to the same bytes.

#include "CaptureDecoder.h"
#include "CaptureReader.h"
#include "CaptureReplay.h"
#include "MemoryInput.h"
#include "Require.h"
#include "TimedCapture.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct TByte {
    std::optional<std::uint64_t> TimeUs;
    std::uint8_t Value;
    bool operator==(const TByte&) const = default;
};

std::vector<TByte> BytesOf(const TTimedCapture::TContents& Contents) {
    std::vector<TByte> bytes;
    for (const auto& record : Contents.Records) {
        for (const std::uint8_t value : record.Bytes) {
            bytes.push_back({Contents.Timed ? std::optional(record.TimeUs) : std::nullopt, value});
        }
    }
    return bytes;
}

std::string Join(const std::vector<std::string>& Problems) {
    std::string text;
    for (const std::string& problem : Problems) {
        text += (text.empty() ? "" : "; ") + problem;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider input(Data, Size);
    const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 4096);
    const std::vector<std::uint8_t> capture = input.ConsumeRemainingBytes<std::uint8_t>();

    const TTimedCapture::TContents whole = TTimedCapture::Parse(capture.data(), capture.size());
    const std::vector<TByte> expected = BytesOf(whole);

    {
        std::vector<TByte> bytes;
        TCaptureReader reader([&bytes](std::optional<std::uint64_t> TimeUs,
                                       const std::uint8_t* Bytes, std::size_t Count) {
            Require(Count > 0, "no empty pieces");
            for (std::size_t i = 0; i < Count; ++i) {
                bytes.push_back({TimeUs, Bytes[i]});
            }
            return true;
        });
        for (std::size_t at = 0; at < capture.size(); at += piece) {
            reader.Feed(capture.data() + at, std::min(piece, capture.size() - at));
        }
        reader.End();
        Require(bytes == expected, "read in pieces: the bytes of the whole, with their times");
        Require(reader.Problem() == whole.Problem, "read in pieces: the same damage");
        Require(reader.Timed() == whole.Timed, "read in pieces: the same kind of capture");
    }

    {
        static std::FILE* const discard = std::fopen("/dev/null", "w");
        const int file = memfd_create("capture", MFD_CLOEXEC);
        Require(file >= 0 &&
                    write(file, capture.data(), capture.size()) ==
                        static_cast<ssize_t>(capture.size()) &&
                    lseek(file, 0, SEEK_SET) == 0,
                "the capture is put in a file");
        TCaptureDecoder decoder(discard, ".");
        Require(decoder.FeedFrom(file) == 0, "the file is read");
        close(file);
        Require(decoder.InputProblem() == whole.Problem, "the decoder names the same damage");
        Require(decoder.Assembler().ByteCount() == static_cast<std::int64_t>(expected.size()),
                "the decoder decodes every byte read");
    }

    {
        TMemoryInput memory(QByteArray(reinterpret_cast<const char*>(capture.data()),
                                       static_cast<qsizetype>(capture.size())),
                            piece);
        TCaptureReplay replay(memory, false);
        std::vector<std::string> problems;
        replay.SetOnProblem(
            [&problems](const std::string& Problem) { problems.push_back(Problem); });
        Require(replay.HasBytes() == !expected.empty(), "a replay has bytes when the capture has");
        std::vector<std::uint8_t> sent;
        std::uint64_t lastUs = 0;
        TTimedCapture::TRecord chunk;
        while (replay.Next(chunk)) {
            Require(chunk.TimeUs >= lastUs, "a replay's times never go back");
            lastUs = chunk.TimeUs;
            sent.insert(sent.end(), chunk.Bytes.begin(), chunk.Bytes.end());
        }
        std::vector<std::uint8_t> bytes;
        for (const TByte& byte : expected) {
            bytes.push_back(byte.Value);
        }
        Require(sent == bytes, "a replay sends the bytes of the capture");
        Require(Join(problems) == whole.Problem, "a replay names the same damage");
    }

    if (whole.Timed && whole.Problem.empty()) {
        std::string again(TTimedCapture::MAGIC);
        for (const auto& record : whole.Records) {
            TTimedCapture::AppendRecord(again, record.TimeUs, record.Bytes.data(),
                                        record.Bytes.size());
        }
        Require(again == std::string(capture.begin(), capture.end()),
                "a well-formed capture encodes back to its bytes");
    }
    return 0;
}
