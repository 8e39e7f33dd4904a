#include "TrendLoader.h"

#include "StatusFields.h"
#include "TrendStore.h"
#include "WallTime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// As the decoder reads: system calls cost little against the frames.
constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

TTrendLoader::TTrendLoader(TTrendStore& Store)
    : FStore(Store), FReader([this](std::optional<std::uint64_t> TimeUs, const std::uint8_t* Data,
                                    std::size_t Count) {
          FClock = TimeUs ? TClock::Capture : TClock::Panel;
          FRecordUs = TimeUs.value_or(0);
          FAssembler.ProcessBytes(Data, Count);
          return true;
      }),
      FAssembler([this](const std::uint8_t* Frame) { AddFrame(Frame); }) {}

void TTrendLoader::FeedCapture(const std::uint8_t* Data, std::size_t Count) {
    FReader.Feed(Data, Count);
}

void TTrendLoader::EndCapture() {
    FReader.End();
}

int TTrendLoader::ReadCapture(int Fd) {
    std::vector<std::uint8_t> block(BlockSize);
    for (;;) {
        const ssize_t count = read(Fd, block.data(), block.size());
        if (count == 0) {
            EndCapture();
            return 0;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        FeedCapture(block.data(), static_cast<std::size_t>(count));
    }
}

void TTrendLoader::FeedLive(std::int64_t WallMs, const std::uint8_t* Data, std::size_t Count) {
    FClock = TClock::Live;
    FLiveMs = WallMs;
    FAssembler.ProcessBytes(Data, Count);
}

void TTrendLoader::LineLost() {
    FStore.MarkGap();
}

void TTrendLoader::AddFrame(const std::uint8_t* Frame) {
    std::int64_t time = 0;
    switch (FClock) {
    case TClock::Live:
        time = FLiveMs;
        break;
    case TClock::Panel:
        time = PanelClockMs(Frame);
        break;
    case TClock::Capture:
        if (!FRecordZero) {
            const std::optional<std::int64_t> clock =
                TWallTime::FromPanelClock(TStatusFields::Parse(Frame));
            FRecordZero = clock.value_or(0) - static_cast<std::int64_t>(FRecordUs / 1000);
        }
        time = *FRecordZero + static_cast<std::int64_t>(FRecordUs / 1000);
        break;
    }
    FStore.Append(time, Frame);
}

std::int64_t TTrendLoader::PanelClockMs(const std::uint8_t* Frame) {
    // The clock moves once a second while frames come many times as often: convert it only
    // when it changed.
    const std::uint8_t* clock = Frame + TStatusFields::SECONDS;
    if (FHaveClock && std::equal(FClockBytes.begin(), FClockBytes.end(), clock)) {
        return FClockMs;
    }
    const std::optional<std::int64_t> time = TWallTime::FromPanelClock(TStatusFields::Parse(Frame));
    if (time) {
        std::copy(clock, clock + FClockBytes.size(), FClockBytes.begin());
        FClockMs = *time;
        FHaveClock = true;
    }
    return FClockMs;
}
