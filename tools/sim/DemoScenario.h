#pragma once

#include "Cp1251.h"
#include "FrameSource.h"
#include "SimRandom.h"

#include <QDateTime>

#include <cstdint>

// The built-in demonstration: a panel that starts its modem, then goes
// through the same minute of events again and again while its readings wander.
//
// Start-up (one frame per modem state 1..16): no GSM signal and no
// temperature reading yet, the balance appears once it has been asked for.
// Then every cycle of CYCLE_FRAMES frames:
//   6..15   zone 2 in alarm          7..12  SMS to user 1
//   14..21  voice call               24..29 zone 5 shorted, 30..35 open
//   26..30  sending over GPRS        30..34 GPRS error trouble
//   33..36  access SMS to phone 2    38..49 mains lost, the supply sags
//   42..51  group 1 disarmed         46..55 group 2 disarmed
//   52..54  service SMS
// Zone 4 is bypassed throughout. Each SMS costs 1,50 from the balance, which
// starts at "123,45р"; below 50 the low-balance trouble shows, below 20 it is
// topped up at the start of the next cycle. Every zone, trouble and group
// change adds an event to the log. The clock advances one second per frame,
// whatever the cadence. The seed moves the temperature, GSM level, supply and
// zone voltages; the timeline itself is always the same.
class TDemoScenario : public TFrameSource {
public:
    static constexpr int STARTUP_FRAMES = 16;
    static constexpr int CYCLE_FRAMES = 60;

    TDemoScenario(const QDateTime& Start, std::uint64_t Seed);

    bool Next(TSourceFrame& Out) override;

private:
    void StartUp(int Frame);
    void PlayCycle(int Step);
    void Wander();
    void SetZoneVoltages();
    void SetBalance();

    TCp1251 FCodePage;
    TSimRandom FRandom;
    TStatusFields FFields;
    std::int64_t FFrame = 0;
    int FBalanceKopecks = 12345;
    int FTemperature = 21;
    int FGsmLevel = 75;
    int FNormalSupply = 248;
    int FSupply = 248;
};
