#pragma once
#include <vector>

#include "particles_classic/lines/growing_lines.h"
#include "particles_classic/lines/shooting_line.h"
#include "particles_classic/lines/waving_line.h"
#include "preset_fixtures.h"

// Line systems at 60 frames a second, each frame's ribbons written into plain vertex
// memory as the run-time object would fill its buffer.

// A fully grown ribbon of `segments` x 100 quads along a zigzag path.
struct SteadyRibbon {
  explicit SteadyRibbon(int segments) : vertices(4 * kMaxQuads) {
    for (int i = 0; i <= segments; ++i) {
      const D3DXVECTOR3 at(static_cast<float>(i) * 20, i % 2 ? 0.0f : 40.0f, 0);
      line.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(at));
    }
    line.Resample();
    line.width.Set(10);
    line.headDistance = line.PathLength();
    SetTaper(line.widthTaper);
    SetTaper(line.opacityTaper);
  }
  static void SetTaper(FourPercentParams& t) {
    t.startFraction.Set(10);
    t.endFraction.Set(90);
  }

  void Frame() {
    written = line.WriteStrip(vertices.data(), kMaxQuads, 0, line.PathLength(), end, direction);
  }

  QXI_GrovingLine line;
  std::vector<DX_V::PCT> vertices;
  D3DXVECTOR3 end, direction;
  uint32_t written = 0;
};

// A sliding line of 50 along a zigzag of ten nodes in slide mode 1: its timeline comes on
// every half second, and each time the path is sampled again the other way.
struct SteadySlide {
  SteadySlide() {
    for (int i = 0; i <= 10; ++i) {
      const D3DXVECTOR3 at(static_cast<float>(i) * 30, i % 2 ? 0.0f : 60.0f, 0);
      line.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(at));
    }
    line.Resample();
    line.slideLength.Set(50);
    line.slideMode.Set(1);
    AppendNewParticle(line.heads, D3DXVECTOR3(0, 0, 0));
    timeline = preset_fixtures::Script(line.timing);
    timeline->cycle = 0.5f;
  }

  void Frame() {
    const int step = frame++ % 30;
    timeline->Set(1, step < 20 ? kTimelineOn : kTimelineFadingOut);
    timeline->phase = static_cast<float>(step) / 30;
    line.Update(static_cast<float>(frame) / 60.0f);
  }

  QXI_SlidingLine line;
  preset_fixtures::ScriptedTimeline* timeline = nullptr;
  int frame = 0;
};

// A shooting line that keeps about 50 shots on its path: each lives 2.2 s and one is fired
// every 0.044 s.
struct SteadyShots {
  SteadyShots() : vertices(4 * kMaxQuads) {
    line.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(0, 100, 0)));
    line.path.PointVector().push_back(DS_SafePtr<DX_BSplinePnt>::Create(D3DXVECTOR3(1000, 100, 0)));
    line.path.Rebuild();
    line.ResetTracker();
    line.counter.minInterval.Set(0.044f);
    line.counter.maxInterval.Set(0.044f);
    line.speed.Set(500);
    line.tailLength.Set(100);
    line.width.Set(6);
    line.waveAmplitude.Set(8);
    line.waveFrequency.Set(100);
    line.params.size.Set(4);
  }

  void Frame() {
    time += 1.0f / 60.0f;
    line.Update(time);
    written = line.WriteRibbons(vertices.data(), kMaxQuads);
  }

  QXI_ShootingLine line;
  std::vector<DX_V::PCT> vertices;
  uint32_t written = 0;
  float time = 0;
};

// A waving line of 100 segments across 800 px, its head riding the end.
struct SteadyWave {
  SteadyWave() : vertices(4 * kMaxQuads) {
    line.start.Set(D3DXVECTOR3(0, 300, 0));
    line.end.Set(D3DXVECTOR3(800, 300, 0));
    line.width.Set(8);
    line.amplitude.Set(60);
    line.swing.Set(40);
    line.params.size.Set(10);
    line.SetupAxis();
    AppendNewParticle(line.heads, line.end.Value());
  }

  void Frame() {
    time += 1.0f / 60.0f;
    line.Update(time);
    D3DXVECTOR3 end, tangent;
    written = line.WriteWave(vertices.data(), line.speed.clockTime, end, tangent) +
              line.params.WriteQuads(vertices.data(), kMaxQuads, line.heads);
  }

  QXI_WavingLine line;
  std::vector<DX_V::PCT> vertices;
  uint32_t written = 0;
  float time = 0;
};
