#include "Crc8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace {

const std::uint8_t* Bytes(std::string_view Text) {
    return reinterpret_cast<const std::uint8_t*>(Text.data());
}

// The checksum as the panel's documentation states it, one bit at a time.
std::uint8_t ReferenceUpdate(std::uint8_t Value, std::uint8_t Crc) {
    Crc ^= Value;
    for (int bit = 0; bit < 8; ++bit) {
        Crc = (Crc & 1) ? static_cast<std::uint8_t>((Crc >> 1) ^ 0x8C)
                        : static_cast<std::uint8_t>(Crc >> 1);
    }
    return Crc;
}

TEST(Crc8, CatalogueCheckValues) {
    struct TCase {
        std::string_view Input;
        std::uint8_t Expected;
    };
    const TCase cases[] = {
        {"123456789", 0xA1},
        {"abc", 0x42},
        {std::string_view("\0", 1), 0x00},
        {"\x01", 0x5E},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(Crc8(Bytes(c.Input), static_cast<std::uint8_t>(c.Input.size())), c.Expected);
    }
}

TEST(Crc8, UpdateFollowsTheBitwiseDefinitionForEveryByteAndState) {
    for (int crc = 0; crc < 256; ++crc) {
        for (int value = 0; value < 256; ++value) {
            std::uint8_t running = static_cast<std::uint8_t>(crc);
            UpdateCrc8(static_cast<std::uint8_t>(value), running);
            ASSERT_EQ(running, ReferenceUpdate(static_cast<std::uint8_t>(value),
                                               static_cast<std::uint8_t>(crc)))
                << "crc " << crc << " value " << value;
        }
    }
}

TEST(Crc8, BlockEqualsFoldingEachByteFromZero) {
    std::mt19937 random(4417);
    std::vector<std::uint8_t> data(255);
    for (std::uint8_t& byte : data) {
        byte = static_cast<std::uint8_t>(random());
    }
    std::uint8_t running = 0;
    for (int length = 1; length <= 255; ++length) {
        UpdateCrc8(data[length - 1], running);
        ASSERT_EQ(Crc8(data.data(), static_cast<std::uint8_t>(length)), running)
            << "length " << length;
    }
}

TEST(Crc8, BlockFoldContinuesFromAnyRunningValue) {
    std::mt19937 random(1251);
    std::vector<std::uint8_t> data(40);
    for (std::uint8_t& byte : data) {
        byte = static_cast<std::uint8_t>(random());
    }
    for (int start = 0; start < 256; start += 17) {
        for (std::size_t length = 0; length <= data.size(); ++length) {
            std::uint8_t expected = static_cast<std::uint8_t>(start);
            for (std::size_t i = 0; i < length; ++i) {
                UpdateCrc8(data[i], expected);
            }
            std::uint8_t folded = static_cast<std::uint8_t>(start);
            UpdateCrc8(data.data(), length, folded);
            ASSERT_EQ(folded, expected) << "start " << start << " length " << length;
        }
    }
}

TEST(Crc8, TakingLeadingBytesOffGivesTheChecksumOfTheRest) {
    std::mt19937 random(80);
    std::vector<std::uint8_t> data(CRC8_FRONT_LIMIT);
    for (std::uint8_t& byte : data) {
        byte = static_cast<std::uint8_t>(random());
    }
    for (std::size_t length = 1; length <= CRC8_FRONT_LIMIT; ++length) {
        const std::uint8_t whole = Crc8(data.data(), static_cast<std::uint8_t>(length));
        for (std::size_t count = 0; count <= length; ++count) {
            const std::uint8_t rest =
                count == length
                    ? 0
                    : Crc8(data.data() + count, static_cast<std::uint8_t>(length - count));
            ASSERT_EQ(Crc8WithoutFront(whole, data.data(), count, length), rest)
                << "length " << length << " count " << count;
        }
    }
}

TEST(Crc8, EverySingleBitFlipInAFrameChangesTheChecksum) {
    std::vector<std::uint8_t> frame(79);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint8_t>(i * 37 + 0x49);
    }
    const std::uint8_t original = Crc8(frame.data(), 79);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            frame[i] ^= static_cast<std::uint8_t>(1u << bit);
            EXPECT_NE(Crc8(frame.data(), 79), original) << "byte " << i << " bit " << bit;
            frame[i] ^= static_cast<std::uint8_t>(1u << bit);
        }
    }
}

} // namespace
