#include "ScenarioPlayer.h"

#include "PanelClock.h"

namespace {

const char* const NoLines = "no scenario lines (one JSON object a line)";

} // namespace

TStatusFields TScenarioPlayer::InitialFields(const QDateTime& Start) {
    TStatusFields fields;
    TPanelClock::Set(fields, Start);
    fields.ZoneEnabledMask = 0x3F;
    fields.ZoneVoltage.fill(117); // 6.5 V, a loop at rest
    fields.Temperature = 21;
    fields.GsmLevel = 80;
    fields.SupplyVoltage = 248; // 13.8 V
    fields.SmsRecipient = 255;
    return fields;
}

TScenarioPlayer::TScenarioPlayer(const TStatusFields& Initial, bool Loop, TByteInput& Input)
    : FInput(Input), FReader(std::make_unique<TScenarioReader>(Input, FCodePage)), FLoop(Loop),
      FFields(Initial) {}

bool TScenarioPlayer::Check() {
    TScenarioReader reader(FInput, FCodePage);
    TScenarioLine line;
    bool any = false;
    while (reader.Next(line)) {
        any = true;
    }
    if (!reader.Error().isEmpty()) {
        FError = reader.Error();
        return false;
    }
    if (reader.InputFailed() || !FInput.Rewind()) {
        return false;
    }
    if (!any) {
        FError = QString::fromUtf8(NoLines);
        return false;
    }
    return true;
}

bool TScenarioPlayer::NextLine() {
    for (;;) {
        if (FReader->Next(FLine)) {
            FPassHadLine = true;
            return true;
        }
        if (!FReader->Error().isEmpty()) {
            FError = FReader->Error();
            return false;
        }
        if (FReader->InputFailed()) {
            return false;
        }
        if (!FPassHadLine) {
            FError = QString::fromUtf8(NoLines);
            return false;
        }
        if (!FLoop || !FInput.Rewind()) {
            return false;
        }
        FReader = std::make_unique<TScenarioReader>(FInput, FCodePage);
        FPassHadLine = false;
    }
}

bool TScenarioPlayer::Next(TSourceFrame& Out) {
    if (FStarted) {
        TPanelClock::Advance(FFields, FClockStep);
    }
    if (FRepeatsLeft == 0) {
        if (!NextLine()) {
            return false;
        }
        FLine.Apply(FFields);
        FClockStep = FLine.ClockStep().value_or(FClockStep);
        FRepeatsLeft = FLine.Repeat();
    }
    --FRepeatsLeft;
    FStarted = true;
    Out = {FFields, FLine.DelayUs()};
    return true;
}
