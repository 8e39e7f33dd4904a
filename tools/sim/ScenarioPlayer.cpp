#include "ScenarioPlayer.h"

#include "PanelClock.h"

#include <QList>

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

TScenarioPlayer::TScenarioPlayer(const TStatusFields& Initial, bool Loop)
    : FFields(Initial), FLoop(Loop) {}

bool TScenarioPlayer::Load(const QByteArray& Text, QString& Error) {
    FLines.clear();
    const QList<QByteArray> lines = Text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        QString problem;
        auto parsed = TScenarioLine::Parse(line, FCodePage, problem);
        if (!parsed) {
            Error = QStringLiteral("line %1: %2").arg(i + 1).arg(problem);
            return false;
        }
        FLines.push_back(std::move(*parsed));
    }
    if (FLines.empty()) {
        Error = QStringLiteral("no scenario lines (one JSON object a line)");
        return false;
    }
    return true;
}

bool TScenarioPlayer::Next(TSourceFrame& Out) {
    if (FStarted) {
        TPanelClock::Advance(FFields, FClockStep);
    }
    if (FRepeatsLeft == 0) {
        if (FLineIndex == FLines.size()) {
            if (!FLoop || FLines.empty()) {
                return false;
            }
            FLineIndex = 0;
        }
        FLine = &FLines[FLineIndex++];
        FLine->Apply(FFields);
        FClockStep = FLine->ClockStep().value_or(FClockStep);
        FRepeatsLeft = FLine->Repeat();
    }
    --FRepeatsLeft;
    FStarted = true;
    Out = {FFields, FLine->DelayUs()};
    return true;
}
