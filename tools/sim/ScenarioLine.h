#pragma once

#include "Cp1251.h"
#include "StatusFields.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One line of a scenario file: a JSON object naming the fields it changes
// (the rest keep the values the frames before gave them), how long to wait
// before its frame and how many frames to send. The names and values are
// listed in README.md next to this file.
class TScenarioLine {
public:
    // Empty, with Error saying which field is wrong and why, when the line is
    // not a valid scenario line.
    static std::optional<TScenarioLine> Parse(const QByteArray& Json, const TCp1251& CodePage,
                                              QString& Error);

    // Sets the fields the line names.
    void Apply(TStatusFields& Fields) const;

    std::optional<std::uint64_t> DelayUs() const { return FDelayUs; }
    int Repeat() const { return FRepeat; }
    // Seconds the clock moves on after each frame, from this line on.
    std::optional<int> ClockStep() const { return FClockStep; }

private:
    using TAssignment = std::function<void(TStatusFields&)>;

    std::vector<TAssignment> FAssignments;
    std::optional<std::uint64_t> FDelayUs;
    int FRepeat = 1;
    std::optional<int> FClockStep;
};
