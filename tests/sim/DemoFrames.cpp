/*
 * Plays a new scenario from a fixed start time on each call, so equal seeds give equal frames in
 * every test.
 */
#include "DemoFrames.h"

#include "DemoScenario.h"
#include "PanelClock.h"

#include <QString>

std::vector<TFrame> DemoFrames(std::uint64_t Seed, int Count) {
    TDemoScenario demo(*TPanelClock::Parse(QStringLiteral("2024-01-01T12:00:00")), Seed);
    std::vector<TFrame> frames;
    TSourceFrame frame;
    for (int i = 0; i < Count; ++i) {
        demo.Next(frame);
        frames.push_back(frame.Fields.ToFrame());
    }
    return frames;
}
