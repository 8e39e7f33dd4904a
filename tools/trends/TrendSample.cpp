#include "TrendSample.h"

TTrendSample TTrendSample::From(const TStatusFields& Fields) {
    TTrendSample sample;
    for (int zone = 0; zone < TStatusFields::ZONE_COUNT; ++zone) {
        std::uint32_t bits = 0;
        switch (Fields.ZoneLineState(zone)) {
        case TStatusFields::TLineState::Open:
            bits |= 1u << BandOpen(zone);
            break;
        case TStatusFields::TLineState::Short:
            bits |= 1u << BandShort(zone);
            break;
        case TStatusFields::TLineState::Normal:
            break;
        }
        if (Fields.ZoneInAlarm(zone)) {
            bits |= 1u << BandAlarm(zone);
        }
        if (Fields.ZoneBypassed(zone)) {
            bits |= 1u << BandBypass(zone);
        }
        sample.ZoneBands |= bits;
    }
    sample.Troubles = Fields.TroubleValue();
    sample.ZoneVoltage = Fields.ZoneVoltage;
    sample.SupplyVoltage = Fields.SupplyVoltage;
    sample.GsmLevel = Fields.GsmLevel;
    sample.Temperature = Fields.Temperature;
    return sample;
}
