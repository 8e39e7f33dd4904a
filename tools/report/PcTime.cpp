#include "PcTime.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

std::string FormatPcTime(std::chrono::system_clock::time_point Time) {
    using namespace std::chrono;
    const auto sinceEpoch = Time.time_since_epoch();
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    auto milliseconds = duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    if (milliseconds < 0) { // before 1970: the fraction still counts forward
        milliseconds += 1000;
        seconds -= std::chrono::seconds(1);
    }
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm local = {};
    localtime_r(&whole, &local);
    char text[64];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff;
    const long offsetMinutes = std::labs(offset) / 60;
    std::snprintf(text + length, sizeof text - length, ".%03d%c%02ld:%02ld",
                  static_cast<int>(milliseconds), offset < 0 ? '-' : '+', offsetMinutes / 60,
                  offsetMinutes % 60);
    return text;
}
