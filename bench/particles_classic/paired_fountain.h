#pragma once
#include <benchmark/benchmark.h>

#include <string>

#include "tests/particles_classic/steady_presets.h"

// A fountain as a preset is used: a colour blend over the life, drag, gravity and a size
// and opacity envelope, so each particle carries a life, a colour, a drag and a motion
// routine.
struct LookedFountain : SteadyFountain {
  explicit LookedFountain(int live) : SteadyFountain(live) {
    ParticleSystemParams& params = system.params;
    params.colours.mode.Set(1);
    params.airResistance.Set(30);
    params.flags |= ParticleSystemParams::kGravity;
    params.gravityDirection.Set(1);
    params.gravity.Set(10);
    params.sizeEnvelope.startFraction.Set(10);
    params.sizeEnvelope.endFraction.Set(60);
    params.opacityEnvelope.startFraction.Set(20);
    params.opacityEnvelope.endFraction.Set(70);
  }
};

// One frame of a fountain of about `live` particles (births, deaths and every quad), each
// frame paired with one of the same fountain written as a plain loop on a plain array.
// over_plain is the fountain's time over the plain loop's, measured side by side in this
// process. A live list holds at most 16,384, so a larger size is shared by as many
// fountains, each paired with its own plain loop (65,536: four of 16,384).
void FountainPairedWithPlainLoop(benchmark::State& state, const std::string& key);
