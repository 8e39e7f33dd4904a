#include "BackOff.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

TBackOff::TRandom SystemRandom() {
    return [generator = std::minstd_rand(std::random_device{}())]() mutable {
        return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
    };
}

} // namespace

TBackOff::TBackOff(TPolicy Policy, TRandom Random)
    : FPolicy(Policy), FRandom(Random ? std::move(Random) : SystemRandom()),
      FDelayS(Policy.FirstS) {}

double TBackOff::Next() {
    const double random = std::clamp(FRandom(), 0.0, 1.0);
    const double delay = FDelayS * (1 - FPolicy.Spread + 2 * FPolicy.Spread * random);
    FDelayS = std::min(FDelayS * 2, FPolicy.LastS);
    return delay;
}

int TBackOff::NextMs() {
    return static_cast<int>(std::lround(Next() * 1000));
}

void TBackOff::Reset() {
    FDelayS = FPolicy.FirstS;
}
