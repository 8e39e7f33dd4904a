#pragma once

#include "ByteInput.h"
#include "Cp1251.h"
#include "FrameSource.h"
#include "ScenarioLine.h"
#include "ScenarioReader.h"

#include <QDateTime>
#include <QString>

#include <memory>

// Plays a scenario file: one JSON object a line, each giving one frame (or `repeat` frames)
// built on the fields the frames before it left. Empty lines and lines starting with '#' are
// skipped. The lines are read from the input as they are played, so the file may be of any
// size, or a FIFO; with Loop, the input is read again from its start.
class TScenarioPlayer : public TFrameSource {
public:
    // Fields the first line builds on: the clock at Start, every zone at rest
    // and armed, the modem working, no SMS, no troubles, no balance.
    static TStatusFields InitialFields(const QDateTime& Start);

    TScenarioPlayer(const TStatusFields& Initial, bool Loop, TByteInput& Input);

    // Reads the whole input once, checking every line, and goes back to its start, so that a
    // bad line stops the run before anything is sent. For an input that reads the same twice.
    bool Check();

    // False at the end, or at a bad line or when the text holds no scenario line at all (Error()
    // then says what), or when the input failed (its own Error()).
    bool Next(TSourceFrame& Out) override;

    // "line N: what is wrong", or that there is no scenario line; empty otherwise.
    const QString& Error() const { return FError; }

private:
    bool NextLine();

    TCp1251 FCodePage;
    TByteInput& FInput;
    std::unique_ptr<TScenarioReader> FReader;
    bool FLoop;
    bool FPassHadLine = false;
    TStatusFields FFields;
    TScenarioLine FLine;
    int FRepeatsLeft = 0;
    int FClockStep = 0;
    bool FStarted = false;
    QString FError;
};
