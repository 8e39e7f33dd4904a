/*
 * Makes up status frames, one for each call of Next, which always returns true and so never ends
 * the run. Wander moves the random base values, then StartUp or, later, PlayCycle writes them into
 * FFields along with the events of that step. SetZoneVoltages follows because it reads the zone
 * masks just set, and the log's end then grows by the events found between the old and new fields.
 * Balance, supply, temperature and signal level carry over from frame to frame.
 */
#include "DemoScenario.h"

#include "PanelClock.h"

#include <algorithm>
#include <bit>
#include <string>
#include <utility>

namespace {

// These count from 0, as bit numbers and array indexes, hence one less than the zone's number.
constexpr int AlarmZone = 1;    // zone 2
constexpr int BypassedZone = 3; // zone 4
constexpr int FaultyZone = 4;   // zone 5

// Zone line voltages in 1/18 V: a balanced loop at rest, a tripped detector,
// a shorted line and an open one.
constexpr int RestVoltage = 117;
constexpr int AlarmVoltage = 170;
constexpr int ShortVoltage = 2;
constexpr int OpenVoltage = 243;

constexpr int LowestSupply = 225; // the battery alone, 12.5 V

// Amounts are in kopecks, so FullBalance reads 123,45. From there the 49th SMS leaves 4995, the
// first balance below LowBalance.
constexpr int SmsCost = 150;
constexpr int LowBalance = 5000;
constexpr int TopUpBelow = 2000;
constexpr int FullBalance = 12345;

constexpr std::uint8_t NoGsmSignal = 1 << 0;
constexpr std::uint8_t LowBalanceTrouble = 1 << 3;
constexpr std::uint8_t NoMains = 1 << 5;

// First and last step of each timed operation of the cycle: the SMS, the call, GPRS...
constexpr std::pair<int, int> Operations[] = {{7, 12}, {14, 21}, {26, 30}, {33, 36}, {52, 54}};

constexpr std::uint8_t Bit(int Index) {
    return static_cast<std::uint8_t>(1u << Index);
}

bool Within(int Step, int First, int Last) {
    return Step >= First && Step <= Last;
}

// The log gains one event per zone, trouble and group change.
int CountEvents(const TStatusFields& Before, const TStatusFields& After) {
    // XOR leaves the bits that differ, so a bit that clears counts like one that sets: going from
    // 0010 to 0001 is two events.
    const auto changed = [](std::uint8_t A, std::uint8_t B) {
        return std::popcount(unsigned(A ^ B));
    };
    // Only the group bits are compared, so a voice call starting or ending adds no event.
    const std::uint8_t groups =
        TStatusFields::STATE_GROUP1_DISARMED | TStatusFields::STATE_GROUP2_DISARMED;
    return changed(Before.ZoneFaultMask, After.ZoneFaultMask) +
           changed(Before.ZoneAlarmMask, After.ZoneAlarmMask) +
           changed(Before.Troubles, After.Troubles) +
           changed(Before.ExtFlags & TStatusFields::EXT_TROUBLE9,
                   After.ExtFlags & TStatusFields::EXT_TROUBLE9) +
           changed(Before.StateFlags & groups, After.StateFlags & groups);
}

} // namespace

TDemoScenario::TDemoScenario(const QDateTime& Start, std::uint64_t Seed) : FRandom(Seed) {
    TPanelClock::Set(FFields, Start);
    // 0x3F enables zones 1 to 6, and taking out bit 3 leaves 0x37, with zone 4 off.
    FFields.ZoneEnabledMask = static_cast<std::uint8_t>(0x3F & ~Bit(BypassedZone));
    FFields.ZoneVoltage.fill(RestVoltage);
    FFields.SmsRecipient = TStatusFields::NO_SMS_RECIPIENT;
    FFields.LogBegin = 1200;
    FFields.LogEnd = 1234;
}

bool TDemoScenario::Next(TSourceFrame& Out) {
    // The first frame keeps the start time as it was given.
    if (FFrame > 0) {
        TPanelClock::Advance(FFields, 1);
    }
    // Must be copied before the steps below change the fields, or CountEvents would find nothing.
    const TStatusFields before = FFields;
    Wander();
    if (FFrame < STARTUP_FRAMES) {
        StartUp(static_cast<int>(FFrame));
    } else {
        PlayCycle(static_cast<int>((FFrame - STARTUP_FRAMES) % CYCLE_FRAMES));
    }
    SetZoneVoltages();
    // The cast lets the 16-bit position wrap to 0 after 65535.
    FFields.LogEnd = static_cast<std::uint16_t>(FFields.LogEnd + CountEvents(before, FFields));
    ++FFrame;
    Out = {FFields, std::nullopt};
    return true;
}

// Walks the modem up one state a frame, from 1 at frame 0. The signal trouble clears at state 14,
// which is frame 13, and the temperature is missing from the first two frames.
void TDemoScenario::StartUp(int Frame) {
    FFields.ModemState = static_cast<std::uint8_t>(Frame + 1);
    const bool registered = FFields.ModemState > 13;
    FFields.Troubles = registered ? 0 : NoGsmSignal;
    FFields.GsmLevel = registered ? static_cast<std::uint8_t>(FGsmLevel) : 0;
    FFields.Temperature =
        Frame < 2 ? TStatusFields::NO_TEMPERATURE : static_cast<std::int8_t>(FTemperature);
    FFields.SupplyVoltage = static_cast<std::uint8_t>(FSupply);
    // The balance is known once the modem has asked for it (state 15).
    if (FFields.ModemState > 15) {
        SetBalance();
    }
}

// Works out nearly everything from Step alone, so a step can be changed without following earlier
// ones. Only the balance and the supply build on the frame before.
void TDemoScenario::PlayCycle(int Step) {
    FFields.ModemState = 0;
    // Topping up only at step 0 keeps the balance from rising in mid-cycle, so the low balance
    // trouble clears at the start of one.
    if (Step == 0 && FBalanceKopecks < TopUpBelow) {
        FBalanceKopecks = FullBalance;
    }

    FFields.ZoneAlarmMask = Within(Step, 6, 15) ? Bit(AlarmZone) : 0;
    // The short turns into an open line at step 30 with the fault bit still set, so the log gains
    // one event at step 24 and one at step 36, none between. The break mask is not counted.
    const bool shorted = Within(Step, 24, 29);
    const bool open = Within(Step, 30, 35);
    FFields.ZoneFaultMask = (shorted || open) ? Bit(FaultyZone) : 0;
    FFields.ZoneBreakMask = open ? Bit(FaultyZone) : 0;

    // These five ranges repeat those in Operations; a change to one has to be made in both, or
    // TimeToEnd no longer fits the operation shown.
    const bool userSms = Within(Step, 7, 12);
    const bool voiceCall = Within(Step, 14, 21);
    const bool gprs = Within(Step, 26, 30);
    const bool accessSms = Within(Step, 33, 36);
    const bool serviceSms = Within(Step, 52, 54);
    // The first step of each SMS, so that it is charged once and not on every frame it lasts.
    if (Step == 7 || Step == 33 || Step == 52) {
        FBalanceKopecks -= SmsCost;
    }
    // The service SMS shares the access SMS flag below but leaves the recipient unset.
    FFields.SmsRecipient = userSms ? 0 : accessSms ? 1 : TStatusFields::NO_SMS_RECIPIENT;
    FFields.ExtFlags =
        static_cast<std::uint8_t>((gprs ? TStatusFields::EXT_GPRS : 0) |
                                  ((accessSms || serviceSms) ? TStatusFields::EXT_ACCESS_SMS : 0) |
                                  (Within(Step, 30, 34) ? TStatusFields::EXT_TROUBLE9 : 0));
    FFields.StateFlags = static_cast<std::uint8_t>(
        (voiceCall ? TStatusFields::STATE_VOICE_CALL : 0) |
        (Within(Step, 42, 51) ? TStatusFields::STATE_GROUP1_DISARMED : 0) |
        (Within(Step, 46, 55) ? TStatusFields::STATE_GROUP2_DISARMED : 0));
    // Seconds left of the operation under way, counting down to its end.
    int endsAfter = 0;
    for (const auto& [first, last] : Operations) {
        if (Within(Step, first, last)) {
            // The SMS of steps 7 to 12 shows 6 at step 7 and 1 at step 12, then 0 at step 13. The
            // ranges do not overlap, so at most one sets this.
            endsAfter = last + 1 - Step;
        }
    }
    FFields.TimeToEnd = static_cast<std::uint8_t>(endsAfter);

    const bool mainsLost = Within(Step, 38, 49);
    // Without mains the supply drops 2 units a step: from 248, twelve steps would reach 224, so it
    // stops at 225. It then climbs back by 1 a step, 23 steps to 248.
    FSupply =
        mainsLost ? std::max(LowestSupply, FSupply - 2) : std::min(FNormalSupply, FSupply + 1);
    FFields.SupplyVoltage = static_cast<std::uint8_t>(FSupply);
    // Checked after the SMS charge above, so the trouble shows in the same frame as the SMS that
    // caused it.
    FFields.Troubles = static_cast<std::uint8_t>(
        (mainsLost ? NoMains : 0) | (FBalanceKopecks < LowBalance ? LowBalanceTrouble : 0));

    FFields.GsmLevel = static_cast<std::uint8_t>(FGsmLevel);
    FFields.Temperature = static_cast<std::int8_t>(FTemperature);
    SetBalance();
}

// Changes only the base values, which StartUp and PlayCycle copy into the frame. The signal level
// therefore wanders during start-up too, while the frame still shows 0.
void TDemoScenario::Wander() {
    if (FRandom.Chance(0.2)) {
        FTemperature = std::clamp(FTemperature + FRandom.Between(-1, 1), 16, 28);
    }
    FGsmLevel = std::clamp(FGsmLevel + FRandom.Between(-3, 3), 55, 95);
    // 246 to 250 is about 13.7 to 13.9 V, the level the supply returns to on mains.
    FNormalSupply = std::clamp(FNormalSupply + FRandom.Between(-1, 1), 246, 250);
}

void TDemoScenario::SetZoneVoltages() {
    for (int zone = 0; zone < TStatusFields::ZONE_COUNT; ++zone) {
        const std::uint8_t bit = Bit(zone);
        // A fault outranks an alarm, and the break bit tells an open line from a shorted one. A
        // zone with no bit set, the bypassed one included, reads as at rest.
        const int base = (FFields.ZoneFaultMask & bit)
                             ? ((FFields.ZoneBreakMask & bit) ? OpenVoltage : ShortVoltage)
                         : (FFields.ZoneAlarmMask & bit) ? AlarmVoltage
                                                         : RestVoltage;
        FFields.ZoneVoltage[zone] = static_cast<std::uint8_t>(base + FRandom.Between(-1, 1));
    }
}

void TDemoScenario::SetBalance() {
    const int kopecks = FBalanceKopecks % 100;
    // The padding keeps two digits after the comma: 12005 becomes 120,05 and not 120,5.
    const std::string text = std::to_string(FBalanceKopecks / 100) + "," +
                             (kopecks < 10 ? "0" : "") + std::to_string(kopecks) + "р";
    const std::string encoded = FCodePage.FromUtf8(text);
    // The length is that of the code page text, not of the UTF-8 one, in which the last letter
    // takes two bytes.
    FFields.BalanceLength = static_cast<std::uint8_t>(encoded.size());
    // Clears what a longer earlier text would leave behind the new one.
    FFields.BalanceText.fill(0);
    std::copy_n(encoded.begin(),
                std::min<std::size_t>(encoded.size(), TStatusFields::BALANCE_CAPACITY),
                FFields.BalanceText.begin());
}
