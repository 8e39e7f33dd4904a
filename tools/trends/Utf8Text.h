#pragma once

#include <QString>

#include <string_view>

// The UTF-8 texts the window shows (its own, the monitor's captions, the decoder's and the
// tooltip's) as Qt takes them.
inline QString Text(std::string_view Utf8) {
    return QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size()));
}
