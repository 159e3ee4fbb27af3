#include "particles_classic/particle/list_prefetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "particle_fixtures.h"

namespace {

using particle_fixtures::Hold;
using particle_fixtures::ScriptedRoutine;

// The walk that unlinks the dead asks for particles ahead of the one it is on: whatever the
// list's length against that distance and wherever the deaths fall, it steps each particle
// once, drops the dead and empty entries, and keeps the others in order. A pattern has one
// letter a particle: 'l' lives, 'd' dies, '-' an empty entry.
TEST(ListPrefetchTest, AWalkThatAsksAheadStepsEachOnceAndKeepsTheLivingInOrder) {
  const char* const patterns[] = {
      "",           "l",          "d",        "-",        "ll",        "ddd",
      "lllll",      "ddddd",      "dllll",    "lllld",    "llldl",     "ldldldldld",
      "lllllddddd", "dddddlllll", "l-d-l-dl", "--ll--dd", "lllldllll", "lddddddddl",
  };
  for (const std::string pattern : patterns) {
    ParticleList list;
    std::vector<int> steps(pattern.size(), 0);
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == '-') {
        list.emplace_back(DS_SafePtr<ClassicParticle>::None());
        continue;
      }
      const bool lives = pattern[i] == 'l';
      int& count = steps[i];
      AppendNewParticle(list, D3DXVECTOR3(static_cast<float>(i), 0, 0))
          ->AddRoutine(Hold(new ScriptedRoutine([lives, &count](float, ClassicParticle&) {
                         ++count;
                         return lives;
                       })),
                       false);
    }
    AdvanceParticleList(list, 0.1f);

    std::vector<float> kept;
    for (const DS_SafePtr<ClassicParticle>& p : list) kept.push_back(p->position.x);
    std::vector<float> expected;
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == 'l') expected.push_back(static_cast<float>(i));
      EXPECT_EQ(steps[i], pattern[i] == '-' ? 0 : 1) << pattern << " at " << i;
    }
    EXPECT_EQ(kept, expected) << pattern;
  }
}

}  // namespace
