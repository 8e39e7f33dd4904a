#pragma once

#include "ByteInput.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

// Bytes already in memory as an input, handed out at most MaxRead at a time, so that a caller
// can be tried on every way the reads may cut a file.
class TMemoryInput : public TByteInput {
public:
    explicit TMemoryInput(QByteArray Bytes,
                          std::size_t MaxRead = std::numeric_limits<std::size_t>::max())
        : FBytes(std::move(Bytes)), FMaxRead(std::max<std::size_t>(MaxRead, 1)) {}

    std::ptrdiff_t Read(std::uint8_t* Data, std::size_t Count) override {
        const std::size_t left = static_cast<std::size_t>(FBytes.size()) - FPosition;
        const std::size_t count = std::min({Count, FMaxRead, left});
        if (count > 0) {
            std::memcpy(Data, FBytes.constData() + FPosition, count);
        }
        FPosition += count;
        return static_cast<std::ptrdiff_t>(count);
    }

    bool Rewind() override {
        FPosition = 0;
        return true;
    }

private:
    QByteArray FBytes;
    std::size_t FMaxRead;
    std::size_t FPosition = 0;
};
