#pragma once

#include "ByteInput.h"
#include "Cp1251.h"
#include "ScenarioLine.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Reads the lines of a scenario file as they are needed, never more than one line and one
// block of the file in memory. Empty lines and lines starting with '#' are skipped.
class TScenarioReader {
public:
    // Longer than any line a scenario needs; a longer one is refused rather than held.
    static constexpr qsizetype MAX_LINE = 64 * 1024;

    TScenarioReader(TByteInput& Input, const TCp1251& CodePage);

    // The next scenario line. False at the end of the input, at a bad line (Error() then says
    // "line N: what is wrong") or when reading failed (InputFailed(); the input's Error()).
    bool Next(TScenarioLine& Out);

    const QString& Error() const { return FError; }
    bool InputFailed() const { return FInputFailed; }

private:
    bool ReadLine(QByteArray& Line);

    TByteInput& FInput;
    const TCp1251& FCodePage;
    QByteArray FBuffer;
    qsizetype FStart = 0; // where the next line begins in FBuffer
    bool FEnded = false;
    bool FInputFailed = false;
    std::int64_t FLineNumber = 0;
    QString FError;
};
