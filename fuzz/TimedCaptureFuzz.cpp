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
#include <utility>
#include <vector>

namespace {

// The bytes read and the time each came with, runs of one time joined, so that pieces of any
// size compare alike.
struct TStream {
    std::vector<std::uint8_t> Bytes;
    std::vector<std::pair<std::optional<std::uint64_t>, std::size_t>> Times;

    void Add(std::optional<std::uint64_t> TimeUs, const std::uint8_t* Data, std::size_t Count) {
        Bytes.insert(Bytes.end(), Data, Data + Count);
        if (!Times.empty() && Times.back().first == TimeUs) {
            Times.back().second += Count;
        } else {
            Times.emplace_back(TimeUs, Count);
        }
    }
    bool operator==(const TStream&) const = default;
};

TStream StreamOf(const TTimedCapture::TContents& Contents) {
    TStream stream;
    for (const auto& record : Contents.Records) {
        if (!record.Bytes.empty()) {
            stream.Add(Contents.Timed ? std::optional(record.TimeUs) : std::nullopt,
                       record.Bytes.data(), record.Bytes.size());
        }
    }
    return stream;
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
    // Each input goes to one of the three readers, and each is held to the capture read whole:
    // an input then costs a third of what all three would, and they agree all the same.
    enum class TReader { InPieces, Decoder, Replay };
    const TReader reader =
        input.PickValueInArray({TReader::InPieces, TReader::Decoder, TReader::Replay});
    const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 4096);
    const std::vector<std::uint8_t> capture = input.ConsumeRemainingBytes<std::uint8_t>();

    const TTimedCapture::TContents whole = TTimedCapture::Parse(capture.data(), capture.size());
    const TStream expected = StreamOf(whole);

    if (reader == TReader::InPieces) {
        TStream bytes;
        TCaptureReader pieces([&bytes](std::optional<std::uint64_t> TimeUs,
                                       const std::uint8_t* Bytes, std::size_t Count) {
            Require(Count > 0, "no empty pieces");
            bytes.Add(TimeUs, Bytes, Count);
            return true;
        });
        for (std::size_t at = 0; at < capture.size(); at += piece) {
            pieces.Feed(capture.data() + at, std::min(piece, capture.size() - at));
        }
        pieces.End();
        Require(bytes == expected, "read in pieces: the bytes of the whole, with their times");
        Require(pieces.Problem() == whole.Problem, "read in pieces: the same damage");
        Require(pieces.Timed() == whole.Timed, "read in pieces: the same kind of capture");
    }

    if (reader == TReader::Decoder) {
        // One decoder and one file for every input, as making them is most of an input's work:
        // the decoder's counters, and a frame half read at the end of one input, go on into
        // the next. The checks hold whatever came before; a failure that needs the input
        // before it shows when the inputs of the run are given again in their order.
        static std::FILE* const discard = std::fopen("/dev/null", "w");
        static TCaptureDecoder decoder(discard, ".");
        static const int file = memfd_create("capture", MFD_CLOEXEC);
        Require(file >= 0 && ftruncate(file, 0) == 0 &&
                    pwrite(file, capture.data(), capture.size(), 0) ==
                        static_cast<ssize_t>(capture.size()) &&
                    lseek(file, 0, SEEK_SET) == 0,
                "the capture is put in a file");
        const std::int64_t bytesBefore = decoder.Assembler().ByteCount();
        Require(decoder.FeedFrom(file) == 0, "the file is read");
        Require(decoder.InputProblem() == whole.Problem, "the decoder names the same damage");
        Require(decoder.Assembler().ByteCount() - bytesBefore ==
                    static_cast<std::int64_t>(expected.Bytes.size()),
                "the decoder decodes every byte read");
    }

    if (reader == TReader::Replay) {
        TMemoryInput memory(QByteArray(reinterpret_cast<const char*>(capture.data()),
                                       static_cast<qsizetype>(capture.size())),
                            piece);
        TCaptureReplay replay(memory, false);
        std::vector<std::string> problems;
        replay.SetOnProblem(
            [&problems](const std::string& Problem) { problems.push_back(Problem); });
        Require(replay.HasBytes() == !expected.Bytes.empty(),
                "a replay has bytes when the capture has");
        std::vector<std::uint8_t> sent;
        std::uint64_t lastUs = 0;
        TTimedCapture::TRecord chunk;
        while (replay.Next(chunk)) {
            Require(chunk.TimeUs >= lastUs, "a replay's times never go back");
            lastUs = chunk.TimeUs;
            sent.insert(sent.end(), chunk.Bytes.begin(), chunk.Bytes.end());
        }
        Require(sent == expected.Bytes, "a replay sends the bytes of the capture");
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
