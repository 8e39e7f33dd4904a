#pragma once

#include "Cp1251.h"
#include "FrameSource.h"
#include "ScenarioLine.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// Plays a scenario file: one JSON object a line, each giving one frame (or
// `repeat` frames) built on the fields the frames before it left. Empty lines
// and lines starting with '#' are skipped.
class TScenarioPlayer : public TFrameSource {
public:
    // Fields the first line builds on: the clock at Start, every zone at rest
    // and armed, the modem working, no SMS, no troubles, no balance.
    static TStatusFields InitialFields(const QDateTime& Start);

    TScenarioPlayer(const TStatusFields& Initial, bool Loop);

    // False, with Error as "line N: what is wrong", at the first bad line, or
    // when the text holds no scenario line at all.
    bool Load(const QByteArray& Text, QString& Error);

    bool Next(TSourceFrame& Out) override;

private:
    TCp1251 FCodePage;
    std::vector<TScenarioLine> FLines;
    TStatusFields FFields;
    bool FLoop;
    std::size_t FLineIndex = 0;
    const TScenarioLine* FLine = nullptr;
    int FRepeatsLeft = 0;
    int FClockStep = 0;
    bool FStarted = false;
};
