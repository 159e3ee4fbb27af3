#pragma once
#include "particles_classic/paths/particle_path.h"
#include "preset_fixtures.h"
#include "steady_presets.h"

// Path-drawn systems at 60 frames a second, stepped and written like the presets.

// A straight path 1,000 units long.
inline void StraightLine(SplinePath& line) {
  line.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(0, 300, 0)));
  line.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(1000, 300, 0)));
  line.Rebuild();
}

// `perSecond` particles a second streaming along a straight path, each taking about 4 s
// to cross, wobbling and tapering across a band.
struct SteadyPath : SteadyPreset<QXI_ParticlePath> {
  explicit SteadyPath(unsigned int perSecond) {
    StraightLine(system.path);
    system.rate.rate.Set(perSecond * 5);
    system.speed.Set(250);
    system.speedSpread.Set(30);
    system.width.Set(40);
    system.wobbleFrequency.Set(50);
    system.startRamp.Set(20);
    system.endRampStart.Set(80);
  }
};

// A trace of 200 drops over a 1 s cycle, each drop living 3 s; after each second its
// timeline is off for a frame, which starts the walk again from the path's start.
struct SteadyTrace : SteadyPreset<QXI_ParticleTrace> {
  SteadyTrace() {
    StraightLine(system.path);
    system.walker = system.path.CreateTracker();
    system.pointCount.Set(200);
    system.lifetime.Set(300);
    system.scatter.Set(5);
    system.speed.Set(40);
    timeline = preset_fixtures::Script(system.timing);
    timeline->cycle = 1;
  }

  void Frame() {
    ++frame;
    timeline->Set(1, frame % 61 == 0 ? kTimelineOff : kTimelineOn);
    SteadyPreset<QXI_ParticleTrace>::Frame();
  }

  preset_fixtures::ScriptedTimeline* timeline;
  int frame = 0;
};
