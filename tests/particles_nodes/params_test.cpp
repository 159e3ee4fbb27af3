/*
 * Tests the particle nodes' parameter blocks: their defaults, how random spread pairs draw from
 * the C random generator when they are built or copied, and how each block's Load reads a
 * hand-built archive. Read tests run once per archive mode through BothModesTest. Each one writes
 * the block with ArchiveWriter, appends a marker int, loads the block, and then reads the marker
 * back, which shows that Load consumed exactly the block's bytes. Writing is checked by comparing
 * SavedBlock's bytes with the writer's bytes, so a read followed by a write has to reproduce the
 * stream.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "node_fixtures.h"
#include "particles_nodes/params/motion_blocks.h"
#include "particles_nodes/params/physics_blocks.h"
#include "support/test_archive.h"

namespace {

// Written after each block's bytes. Reading it back unchanged shows that Load stopped exactly at
// the block's end, neither short of it nor past it.
constexpr int kSentinel = 0x7E57;

// INSTANTIATE_BOTH_MODES below parameterises this fixture, so every TEST_P here runs once for each
// archive mode.
class NodeParamsReadTest : public BothModesTest {
 protected:
  // Loads `block` from `w` and checks that the stream stands right after it.
  template <class Block>
  void LoadAll(ArchiveWriter w, Block& block) {
    // The marker goes last, after the block's bytes, so it is the next value once Load has read
    // exactly the block.
    w.Int(kSentinel);
    auto& a = Open(w);
    block.Load(a.archive());
    // Starts at 0, so a read that fails and leaves it untouched cannot pass as the marker.
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, kSentinel);
  }
};
INSTANTIATE_BOTH_MODES(NodeParamsReadTest);

// Pins the scaled defaults of freshly built blocks. ScaledValue applies each parameter's own scale
// to the stored integer.
TEST(NodeParamsTest, Defaults) {
  SwarmParams swarm;
  EXPECT_FLOAT_EQ(swarm.speed.ScaledValue(), 2.0f);
  EXPECT_FLOAT_EQ(swarm.verticalFactor.ScaledValue(), 1.0f);
  EXPECT_FLOAT_EQ(swarm.changeFrequency.ScaledValue(), 1.1f);
  EXPECT_FLOAT_EQ(swarm.turnTime.ScaledValue(), 0.42f);
  TrackPerspectiveParams track;
  EXPECT_EQ(track.speed.ScaledValue(), 50);
  EXPECT_EQ(track.pingPong.Value(), 1);
  EXPECT_FLOAT_EQ(track.depth.ScaledValue(), 5.0f);
  SpinParams spin;
  EXPECT_FLOAT_EQ(spin.spinSpeed.base.ScaledValue(), 2.5f);
  ModeScaledParams wave;
  EXPECT_FLOAT_EQ(wave.frequency.ScaledValue(), 2.5f);
  EXPECT_FLOAT_EQ(wave.amplitude.ScaledValue(), 0.5f);
  FlowParams flow;
  EXPECT_EQ(flow.speed.SpreadValue(0), 100);
  SpiralMotionParams spiral;
  EXPECT_EQ(spiral.angularSpeed.SpreadValue(0), 100);
}

// Records the first three rand() draws after srand(11), then reseeds so the objects built next
// consume the same sequence. The pair's constructor takes the first draw, the copy the second and
// the sign mode the third. Each draw is divided by 32767 to match the spread position's scaling.
TEST(NodeParamsTest, RandomPairsShareTheParameterAndDrawTheirOwn) {
  std::srand(11);
  const float first = std::rand() / 32767.0f;
  const float second = std::rand() / 32767.0f;
  const int third = std::rand();
  std::srand(11);
  RandomSpreadPair pair;
  EXPECT_EQ(pair.spreadPosition, first);
  EXPECT_EQ(pair.Value(), 1.0f);
  // The copy shares the parameter object with the original (same Get pointer) but draws a fresh
  // spread position instead of copying it.
  RandomSpreadPair copy(pair);
  EXPECT_EQ(copy.spreadPosition, second);
  EXPECT_EQ(copy.param.Get(), pair.param.Get());
  RandomSignMode sign;
  // The sign comes from the low bit of its draw: an odd draw gives -1, an even draw +1.
  EXPECT_EQ(sign.sign, (third & 1) ? -1.0f : 1.0f);
  copy = copy;  // self-assignment keeps the parameter
  // Two references remain, one held by pair and one by copy, so the self-assignment released
  // nothing.
  EXPECT_EQ(copy.param.RefCount(), 2);

  // Copies of a sign and of an angle pair draw theirs too, one draw each.
  std::vector<int> draws(9);
  // Nine draws from seed 12. The angle pair takes draws[0], the seven sign copies take draws[1] to
  // draws[7] and the angle copy takes draws[8]. This proves that each copy consumes exactly one
  // draw.
  std::srand(12);
  for (int& d : draws) d = std::rand();
  std::srand(12);
  RandomAnglePair angle;
  EXPECT_EQ(angle.spreadPosition, draws[0] / 32767.0f);
  int negative = 0;
  for (int i = 1; i < 8; ++i) {
    const RandomSignMode signCopy(sign);
    EXPECT_EQ(signCopy.sign, (draws[i] & 1) ? -1.0f : 1.0f) << i;
    EXPECT_EQ(signCopy.mode.Get(), sign.mode.Get());
    negative += signCopy.sign < 0;
  }
  // Guards the test itself: if all seven draws had the same parity, the sign check could not tell
  // a drawn sign from a copied one.
  EXPECT_TRUE(negative > 0 && negative < 7);  // the draws were of both kinds
  const RandomAnglePair angleCopy(angle);
  EXPECT_EQ(angleCopy.spreadPosition, draws[8] / 32767.0f);
  EXPECT_EQ(angleCopy.param.Get(), angle.param.Get());
}

// Angles are stored as whole degrees and read as radians: 90 gives pi/2 (about 1.5708) and 10
// gives about 0.17453. Save writes the degrees back unchanged.
TEST_P(NodeParamsReadTest, AngleSpreadReadsRadians) {
  AngleSpreadParam angle;
  LoadAll(ArchiveWriter().UInt(90).UInt(10), angle);
  EXPECT_FLOAT_EQ(angle.base.ScaledValue(), 1.5707964f);
  EXPECT_FLOAT_EQ(angle.spread.ScaledValue(), 0.17453292f);
  EXPECT_EQ(SavedBlock(angle), ArchiveWriter().UInt(90).UInt(10).bytes());
}

// The stream is version, reverse 1, spin speed 7, base angle 30. Version 1 stored the angle
// mirrored, so 30 reads as 360 - 30 = 330. Save always writes version 2 with the read angle, so a
// version 1 stream does not return byte for byte.
TEST_P(NodeParamsReadTest, OrientationBeforeVersionTwoIsMirrored) {
  for (const int version : {1, 2}) {
    OrientationParams orientation;
    LoadAll(ArchiveWriter().Int(version).Int(1).UInt(7).UInt(30), orientation);
    EXPECT_EQ(orientation.baseAngle.Value(), version == 1 ? 330u : 30u);
    EXPECT_EQ(orientation.reverse.Value(), 1);
    EXPECT_EQ(orientation.spinSpeed.Value(), 7u);
    EXPECT_EQ(SavedBlock(orientation),
              ArchiveWriter().Int(2).Int(1).UInt(7).UInt(version == 1 ? 330 : 30).bytes());
  }
}

// The motion sub-block is version 1, speed 20, ping-pong 0, easing 3, orientation 2. Track version
// 1 has no reverse int, so the preset reverse of 1 survives the load. A stored depth of 30 scales
// by a tenth to 3.0.
TEST_P(NodeParamsReadTest, TrackPerspectiveVersionOneHasNoReverse) {
  const ArchiveWriter motion = ArchiveWriter().Int(1).UInt(20).Int(0).Int(3).Int(2);
  TrackPerspectiveParams track;
  track.reverse.Value() = 1;
  LoadAll(ArchiveWriter().Int(1).UInt(30).Bytes(motion.bytes()), track);
  EXPECT_EQ(track.reverse.Value(), 1);
  EXPECT_FLOAT_EQ(track.depth.ScaledValue(), 3.0f);
  EXPECT_EQ(track.speed.ScaledValue(), 20);
  EXPECT_EQ(track.pingPong.Value(), 0);
  EXPECT_EQ(track.easing.Value(), 3);
  EXPECT_EQ(track.orientation.Value(), 2);

  TrackPerspectiveParams second;
  // Version 2 reads the reverse int (0 here) between the depth and the motion block.
  LoadAll(ArchiveWriter().Int(2).UInt(30).Int(0).Bytes(motion.bytes()), second);
  EXPECT_EQ(second.reverse.Value(), 0);
  EXPECT_EQ(SavedBlock(second), ArchiveWriter().Int(2).UInt(30).Int(0).Bytes(motion.bytes()).bytes());
}

// The stream is version 1, start pause, end pause, then two ints, the first of which loads into
// hideAtStart. Pauses scale by hundredths: 150 gives 1.5.
TEST_P(NodeParamsReadTest, TimingPausesAlwaysNotify) {
  struct Case {
    unsigned start, end;
    int startNotices, endNotices;
  };
  // Equal to the current values: one notice each; changed: the set's, then one more.
  const Case cases[] = {{0, 0, 1, 1}, {150, 0, 2, 1}};
  for (const Case& c : cases) {
    TrackTimingParams timing;
    NoticeCounter start, end;
    timing.startPause.AddControl(&start);
    timing.endPause.AddControl(&end);
    LoadAll(ArchiveWriter().Int(1).UInt(c.start).UInt(c.end).Int(1).Int(0), timing);
    EXPECT_EQ(start.count, c.startNotices);
    EXPECT_EQ(end.count, c.endNotices);
    EXPECT_FLOAT_EQ(timing.startPause.ScaledValue(), c.start * 0.01f);
    EXPECT_EQ(timing.hideAtStart.Value(), 1);
    // The controls are detached before the counters leave scope, so the parameters keep no pointer
    // to a destroyed counter.
    timing.startPause.RemoveControl(&start);
    timing.endPause.RemoveControl(&end);
  }
}

// Each block is loaded from a writer and saved again. Equal bytes prove that Load and Save visit
// the same fields in the same order. The wave's extra value of 30 scales to 0.3.
TEST_P(NodeParamsReadTest, BlocksReadWhatTheyWrite) {
  {
    SwarmParams swarm;
    const ArchiveWriter w = ArchiveWriter().Int(1).UInt(1).UInt(2).UInt(3).UInt(4);
    LoadAll(w, swarm);
    EXPECT_FLOAT_EQ(swarm.turnTime.ScaledValue(), 0.1f);
    EXPECT_EQ(SavedBlock(swarm), w.bytes());
  }
  {
    FlowParams flow;
    const ArchiveWriter w = ArchiveWriter().Int(1).UInt(40).UInt(50).UInt(90).UInt(25);
    LoadAll(w, flow);
    EXPECT_EQ(flow.speed.SpreadValue(0), 20);
    EXPECT_EQ(flow.direction.Value(), 90u);
    EXPECT_EQ(SavedBlock(flow), w.bytes());
  }
  {
    SpinParams spin;
    const ArchiveWriter w = ArchiveWriter().Int(1).Int(2).UInt(10).UInt(20).Int(1).UInt(45).UInt(5);
    LoadAll(w, spin);
    EXPECT_EQ(spin.spinMode.Value(), 1);
    EXPECT_EQ(spin.startAngle.spread.ScaledValue(), 5);
    EXPECT_EQ(SavedBlock(spin), w.bytes());
  }
  {
    ModeScaledParams wave;
    const ArchiveWriter w = ArchiveWriter().Int(1).Int(3).UInt(10).UInt(20).UInt(30);
    LoadAll(w, wave);
    EXPECT_EQ(wave.mode.Value(), 3);
    EXPECT_FLOAT_EQ(wave.extra.ScaledValue(), 0.3f);
    EXPECT_EQ(SavedBlock(wave), w.bytes());
  }
  {
    SpiralMotionParams spiral;
    const ArchiveWriter v1 =
        ArchiveWriter().Int(1).UInt(10).UInt(0).UInt(20).UInt(0).Float(1).Float(2).Float(3).Int(2);
    // Version 1 ends after the three position floats and one int, so inward keeps its default of
    // 0. Version 2 appends one more int, which is read into inward.
    LoadAll(v1, spiral);
    EXPECT_EQ(spiral.position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(spiral.inward.Value(), 0);
    SpiralMotionParams second;
    const ArchiveWriter v2 =
        ArchiveWriter().Int(2).UInt(10).UInt(0).UInt(20).UInt(0).Float(1).Float(2).Float(3).Int(2).Int(1);
    LoadAll(v2, second);
    EXPECT_EQ(second.inward.Value(), 1);
    EXPECT_EQ(SavedBlock(second), v2.bytes());
  }
}

// The stream holds a single int. Once it is read, each block stops at the end and keeps its prior
// values: the base angle set to 45, and the timing's default start pause of 0.
TEST_P(NodeParamsReadTest, TruncatedBlocksKeepTheirValues) {
  auto& a = Open(ArchiveWriter().Int(1));
  OrientationParams orientation;
  orientation.baseAngle.Set(45);
  orientation.Load(a.archive());
  EXPECT_EQ(orientation.baseAngle.Value(), 45u);
  TrackTimingParams timing;
  timing.Load(a.archive());
  EXPECT_EQ(timing.startPause.Value(), 0u);
}

}  // namespace
