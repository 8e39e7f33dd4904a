#include "TrendBands.h"

std::uint64_t TTrendBands::Of(const TStatusFields& Fields) {
    std::uint64_t bands = 0;
    const auto set = [&bands](int Bit) { bands |= std::uint64_t{1} << Bit; };
    for (int zone = 0; zone < TStatusFields::ZONE_COUNT; ++zone) {
        switch (Fields.ZoneLineState(zone)) {
        case TStatusFields::TLineState::Open:
            set(Open(zone));
            break;
        case TStatusFields::TLineState::Short:
            set(Short(zone));
            break;
        case TStatusFields::TLineState::Normal:
            break;
        }
        if (Fields.ZoneInAlarm(zone)) {
            set(Alarm(zone));
        }
        if (Fields.ZoneBypassed(zone)) {
            set(Bypass(zone));
        }
    }
    return bands | (static_cast<std::uint64_t>(Fields.TroubleValue()) << Trouble(0));
}
