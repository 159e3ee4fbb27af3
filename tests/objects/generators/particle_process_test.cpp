/*
 * Tests the processes that drive each GenParticle. A particle holds channels, a position and a
 * list of owned processes. Apply runs every process for a time step and reports false once any
 * process answers false. The tests cover age, life, fade, steady, spin and twinkle channels,
 * accelerated and Brownian motion, and list update order. They also check that copying a particle
 * clones its processes, so each copy keeps its own progress.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "objects/generators/particle_processes.h"

namespace {

// A process that notes its calls and answers as told.
class Probe final : public PProcess {
 public:
  // The log is borrowed and shared by every probe, so it records call order across particles.
  Probe(std::vector<std::string>* log, std::string name, bool answer)
      : log_(log), name_(std::move(name)), answer_(answer) {}
  bool Apply(float, GenParticle&) override {
    log_->push_back(name_);
    return answer_;
  }
  // A clone keeps the same log pointer.
  PProcess* Clone() const override { return new Probe(*this); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  bool answer_;
};

// Steps a particle with `step` `count` times and gives the channel after each step and
// whether the particle lived on.
struct Trace {
  std::vector<float> values;
  std::vector<bool> alive;
};
// Records the channel value and the alive flag after each of `count` steps.
Trace RunSteps(GenParticle& particle, int channel, float step, int count) {
  Trace trace;
  for (int i = 0; i < count; ++i) {
    trace.alive.push_back(particle.Apply(step));
    trace.values.push_back(particle.channels[channel]);
  }
  return trace;
}

TEST(ParticleProcessTest, ChannelProcessesFollowTheirWindows) {
  struct Case {
    const char* what;
    std::function<void(GenParticle&)> attach;
    int channel;
    float step;
    std::vector<float> values;
    std::vector<bool> alive;
  };
  const Case cases[] = {
      {"a fade-out over age 0..1 in quarter steps",
       [](GenParticle& p) {
         p.Add<PAgeConst>(10.0f);
         // The fade window runs over the age channel from 0 to 1, changing opacity by −1 from its
         // starting 1.0.
         p.Add<PFade>(kOpacityChannel, 0.0f, 1.0f, -1.0f);
       },
       kOpacityChannel,
       0.25f,
       {0.75f, 0.5f, 0.25f, 0.0f, 0.0f},
       {true, true, true, true, true}},
      {"a fade that begins at age 0.5",
       [](GenParticle& p) {
         p.Add<PAgeConst>(10.0f);
         // The window is 0.5..1.0 with a change of +2. Nothing changes until age 0.5, and the
         // value holds at 3 after the window.
         p.Add<PFade>(kOpacityChannel, 0.5f, 1.0f, 2.0f);
       },
       kOpacityChannel,
       0.25f,
       {1.0f, 1.0f, 2.0f, 3.0f, 3.0f},
       {true, true, true, true, true}},
      {"an age of life 1.0 in quarter steps",
       [](GenParticle& p) { p.Add<PAgeConst>(1.0f); },
       kAgeChannel,
       0.25f,
       {0.25f, 0.5f, 0.75f, 1.0f},
       {true, true, true, false}},
      {"a life fraction at rate 0.5",
       [](GenParticle& p) { p.Add<PLifeConst>(0.5f); },
       kLifeChannel,
       0.5f,
       {0.25f, 0.5f, 0.75f, 1.0f},
       {true, true, true, false}},
      {"a steady rise between life 0 and 1 misses the fresh particle",
       [](GenParticle& p) { p.Add<PSteady>(kSizeChannel, 0.0f, 1.0f, 2.0f); },
       kSizeChannel,
       0.5f,
       {1.0f, 1.0f},
       {true, true}},
      {"a steady rise after the life fraction",
       [](GenParticle& p) {
         p.Add<PLifeConst>(0.5f);
         // Life goes 0.25, 0.5, 0.75. Size rises by 2 × 0.5 per step, then holds at 3 once life
         // passes 0.6.
         p.Add<PSteady>(kSizeChannel, 0.0f, 0.6f, 2.0f);
       },
       kSizeChannel,
       0.5f,
       {2.0f, 3.0f, 3.0f},
       {true, true, true}},
      {"a spin in radians per second",
       [](GenParticle& p) { p.Add<PSpin>(-3.0f); },
       kSpinChannel,
       0.5f,
       {-1.5f, -3.0f},
       {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GenParticle particle;
    c.attach(particle);
    const Trace trace = RunSteps(particle, c.channel, c.step, static_cast<int>(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_FLOAT_EQ(trace.values[i], c.values[i]) << "step " << i;
    EXPECT_EQ(trace.alive, c.alive);
  }
}

TEST(ParticleProcessTest, AnAgeJustBelowItsLifeLivesOneMoreStep) {
  GenParticle particle;
  particle.Add<PAgeConst>(2.0f);
  particle.channels[kAgeChannel] = 1.5f;
  // 1.5 + 0.25 = 1.75 is below the life of 2.
  EXPECT_TRUE(particle.Apply(0.25f)) << "age 1.75";
  // Reaching exactly the life ends the particle.
  EXPECT_FALSE(particle.Apply(0.25f)) << "age 2.0";
}

TEST(ParticleProcessTest, AFadeReachesItsEndWhateverTheSteps) {
  for (float step : {0.3f, 0.7f, 2.5f}) {
    SCOPED_TRACE(testing::Message() << "steps of " << step);
    GenParticle particle;
    particle.Add<PAgeConst>(100.0f);
    particle.Add<PFade>(kOpacityChannel, 0.2f, 2.2f, -0.8f);
    // Steps that overshoot the window end still land on start + change = 1 − 0.8 = 0.2.
    for (int i = 0; i < 10; ++i) particle.Apply(step);
    EXPECT_FLOAT_EQ(particle.channels[kOpacityChannel], 0.2f);
  }
}

TEST(ParticleProcessTest, KineticMotionIsUniformlyAccelerated) {
  GenParticle particle(D3DXVECTOR3(1, 2, 3));
  particle.Add<PKinetic>(D3DXVECTOR3(10, -20, 4), D3DXVECTOR3(0, 8, -2));
  // p + v·t + a·t²/2 with t = 0.5 gives (1+5, 2−10+1, 3+2−0.25).
  particle.Apply(0.5f);
  EXPECT_EQ(particle.position, D3DXVECTOR3(6, -7, 4.75f));
  particle.Apply(0.5f);
  // The velocity is now (10, -16, 3).
  EXPECT_EQ(particle.position, D3DXVECTOR3(11, -14, 6));
}

TEST(ParticleProcessTest, TwinklesFlashWithinHalfAgainTheirBase) {
  // A fixed seed keeps the flash pattern repeatable.
  std::srand(7);
  GenParticle particle;
  particle.Add<PTwinkle>(5, 0.0f, 2.0f, 1.0f);
  // Channel 5 starts at 9, which the first short step leaves alone.
  particle.channels[5] = 9;
  particle.Apply(0.5f);
  EXPECT_EQ(particle.channels[5], 9.0f) << "nothing before the period";
  bool flashed = false, rested = false;
  for (int i = 0; i < 400; ++i) {
    particle.Apply(1.5f);  // past every period
    const float v = particle.channels[5];
    // After each period the channel sits between the base of 2 and 3.
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 3.0f);
    flashed |= v > 2.0f;
    rested |= v == 2.0f;
  }
  EXPECT_TRUE(flashed);
  EXPECT_TRUE(rested);
}

TEST(ParticleProcessTest, EveryProcessRunsBeforeAFinishedParticleGoes) {
  std::vector<std::string> log;
  GenParticleList particles(3);
  particles[0].processes.emplace_back(new Probe(&log, "a1", true));
  particles[1].processes.emplace_back(new Probe(&log, "b1", false));
  particles[1].processes.emplace_back(new Probe(&log, "b2", true));
  particles[2].position = D3DXVECTOR3(7, 0, 0);  // no processes
  // A fourth particle is added with a position, to check order after a removal.
  particles.emplace_back(D3DXVECTOR3(9, 0, 0));
  particles[3].processes.emplace_back(new Probe(&log, "d1", true));
  UpdateGenParticles(particles, 0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2", "d1"}));
  // Particle b goes because one of its processes answered false.
  ASSERT_EQ(particles.size(), 3u);
  EXPECT_EQ(particles[1].position.x, 7.0f) << "order kept; a particle without processes stays";
  EXPECT_EQ(particles[2].position.x, 9.0f);
}

TEST(ParticleProcessTest, CopiesCloneTheirProcesses) {
  GenParticle original;
  original.Add<PAgeConst>(10.0f);
  original.Add<PFade>(kOpacityChannel, 0.0f, 1.0f, -1.0f);
  GenParticle copy = original;
  ASSERT_EQ(copy.processes.size(), 2u);
  // The copy holds its own fade, not a shared pointer.
  EXPECT_NE(copy.processes[1].get(), original.processes[1].get());
  copy.Apply(0.5f);
  original.Apply(0.25f);
  original.Apply(0.25f);
  EXPECT_FLOAT_EQ(copy.channels[kOpacityChannel], 0.5f);
  EXPECT_FLOAT_EQ(original.channels[kOpacityChannel], 0.5f) << "each fade keeps its own progress";
}

TEST(ParticleProcessTest, BrownianWandersAndIsSteeredBack) {
  // The process keeps a pointer to these settings, so they must outlive it.
  BrownianSettings settings;
  settings.left = 0;
  settings.top = 0;
  settings.right = 100;
  settings.bottom = 100;
  settings.distanceFactor = 2;
  settings.turnInterval = 10;
  settings.steerTime = 0.5f;
  std::srand(3);
  // The raw pointer is kept for inspection, while the particle owns the process.
  PBrownian* process = new PBrownian(&settings);
  GenParticle particle(D3DXVECTOR3(50, 50, 0));
  particle.processes.emplace_back(process);
  const D3DXVECTOR3 v0 = process->Velocity();
  // The initial velocity stays within ±100 on each axis.
  EXPECT_LE(std::abs(v0.x), 100.0f);
  EXPECT_LE(std::abs(v0.y), 100.0f);
  particle.Apply(0.1f);
  EXPECT_TRUE(process->Inside());
  EXPECT_EQ(process->Velocity(), v0) << "inside, no course change before the turn timer";
  // The position moves by velocity × time × distanceFactor.
  EXPECT_NEAR(particle.position.x, 50 + v0.x * 0.1f * 2, 1e-3);

  // Outside to the right: one steer toward the centre at 100 pixels per second.
  particle.position = D3DXVECTOR3(300, 50, 0);
  particle.Apply(0.0f);
  EXPECT_FALSE(process->Inside());
  const D3DXVECTOR3 a = process->Acceleration();
  // The steer acceleration is (target − velocity) / steerTime.
  EXPECT_NEAR(a.x, (-100 - v0.x) / 0.5f, 1e-2);
  EXPECT_NEAR(a.y, (0 - v0.y) / 0.5f, 1e-2);
  particle.Apply(0.25f);
  EXPECT_EQ(process->Acceleration(), a) << "the running steer is kept";
  particle.Apply(0.25f);
  // Two quarter steps use up the 0.5 s steer time, so the velocity reaches −100.
  EXPECT_NEAR(process->Velocity().x, -100.0f, 1e-2);
  particle.Apply(0.01f);
  EXPECT_EQ(process->Acceleration(), D3DXVECTOR3(0, 0, 0)) << "the steer time ran out";

  GenParticle copy = particle;
  auto* cloned = static_cast<PBrownian*>(copy.processes[0].get());
  // The cloned process starts with the original's velocity.
  EXPECT_EQ(cloned->Velocity(), process->Velocity());
}

}  // namespace
