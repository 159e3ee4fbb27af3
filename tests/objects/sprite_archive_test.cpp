/*
 * Tests how each sprite-family class reads its archive blocks, how they move old picture data into
 * the document, and how they save. An ArchiveWriter builds the bytes by hand. Each member's block
 * is its tagged head and its own fields, followed by the whole block of its parent, down to the
 * shared sprite block that WriteSpriteBlock writes. ReadWhole and ReadWholeItem then read the
 * stream back, and the checks compare against the values in SpriteValues. The saving test reads a
 * block, saves it and reads the saved bytes again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/timing/timelines.h"
#include "objects/sprite_family/fish.h"
#include "objects/sprite_family/flow.h"
#include "objects/sprite_family/fog.h"
#include "objects/sprite_family/god_ray.h"
#include "objects/sprite_family/grass.h"
#include "objects/sprite_family/lighting.h"
#include "objects/sprite_family/sparkle.h"
#include "objects/sprite_family/stat_obj.h"
#include "player/scene/render_object.h"
#include "sprite_fixtures.h"
#include "support/test_archive.h"

namespace {

using namespace sprite_fixtures;

using SpriteArchiveTest = SceneTest;

// ---- the sprite base ---------------------------------------------------------------------

TEST_F(SpriteArchiveTest, TheSpriteBaseReadsTheFieldsOfEachVersion) {
  const SpriteValues v;
  // Covers all 14 pairs of sprite block versions 1 to 7 and view block versions 1 and 2; a field
  // that an older version lacks must read as its default.
  for (int version = 1; version <= 7; ++version) {
    for (int viewVersion = 1; viewVersion <= 2; ++viewVersion) {
      SCOPED_TRACE(testing::Message() << "sprite block " << version << ", view block " << viewVersion);
      ArchiveWriter w;
      w.Block(L"DS_SparkleConstructor", 1);
      WriteSpriteBlock(w, version, viewVersion);
      // A null result means the read failed, so the ASSERT stops this pair before anything is
      // dereferenced.
      const auto s = ReadWhole<DS_SparkleConstructor>(w.bytes());
      ASSERT_TRUE(s);

      EXPECT_EQ(s->name, v.name);
      EXPECT_EQ(s->depth.Value(), v.depth);
      EXPECT_EQ(s->timing.applyMode.Value(), v.applyMode);
      const int rect[6] = {s->viewRect.left.Value(),    s->viewRect.right.Value(),
                           s->viewRect.top.Value(),     s->viewRect.bottom.Value(),
                           s->viewRect.centreX.Value(), s->viewRect.centreY.Value()};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(rect[i], v.rect[i]) << "rectangle value " << i;
      EXPECT_EQ(s->viewLeft, v.fractions[0]);
      EXPECT_EQ(s->viewRight, v.fractions[1]);
      EXPECT_EQ(s->viewTop, v.fractions[2]);
      EXPECT_EQ(s->viewBottom, v.fractions[3]);
      EXPECT_EQ(s->viewFlag, v.viewFlag);
      // Frame speed has three sources: versions 1 and 2 keep it in the sprite block; from version
      // 3 it comes from the view block when that is version 2, and otherwise it falls back to 50.
      const uint32_t frameSpeed = version < 3 ? v.spriteFrameSpeed : viewVersion > 1 ? v.viewFrameSpeed : 50;
      EXPECT_EQ(s->frameSpeed.Value(), frameSpeed);

      EXPECT_EQ(s->count.Value(), v.count);
      EXPECT_EQ(s->size.Value(), v.size);
      EXPECT_EQ(s->transparency.Value(), v.transparency);
      // 204 is the alpha byte that the stored transparency percentage gives; the colour test in
      // the base tests traces the same 204 from 20 %.
      EXPECT_EQ(s->AlphaByte(), 204) << "the alpha byte follows the stored percentage";
      EXPECT_EQ(s->blendMode.Value(), v.blendMode);
      EXPECT_EQ(s->colour.Value(), static_cast<unsigned long>(v.colour));
      EXPECT_EQ(s->pulseRate, v.pulseRate);
      EXPECT_EQ(s->pulseMin, v.pulseMin);
      EXPECT_EQ(s->pulseMax, v.pulseMax);
      EXPECT_EQ(s->scaleMin, v.scaleMin);
      EXPECT_EQ(s->scaleMax, v.scaleMax);
      // Version 1 keeps its pictures as a legacy list of frames with delays, so the image link
      // stays unnamed until CreateRenderObject files them; later versions link both images
      // directly.
      if (version == 1) {
        EXPECT_TRUE(s->image.Value().name.empty());
        EXPECT_EQ(s->legacyImages.frames.size(), 2u);
        EXPECT_EQ(s->legacyImages.second.Name(), L"legacy-glow.dds");
        EXPECT_EQ(s->legacyImages.delays, (std::vector<float>{0.25f, 0.5f}));
      } else {
        EXPECT_EQ(s->image.Value(), v.image);
        EXPECT_EQ(s->secondImage.Value(), v.secondImage);
      }
      EXPECT_EQ(s->secondFrameCount, v.secondFrameCount);
      EXPECT_EQ(s->secondFrameRate, v.secondFrameRate);
      EXPECT_EQ(s->frameCount, v.frameCount);
      EXPECT_EQ(s->frameRate, v.frameRate);
      EXPECT_EQ(s->stripAnimation, v.stripAnimation);
      // Each later field appears from the version shown, so version 4, for example, reads
      // textureMode but still reads both flips as 0.
      EXPECT_EQ(s->textureMode, version > 3 ? v.textureMode : 0);
      EXPECT_EQ(s->flipVertical.Value(), version > 4 ? v.flipVertical : 0);
      EXPECT_EQ(s->flipHorizontal.Value(), version > 4 ? v.flipHorizontal : 0);
      EXPECT_EQ(s->staticFrames.Value(), version > 5 ? v.staticFrames : 0);
      EXPECT_EQ(s->speed.Value(), version > 6 ? v.speed : 100u);
      // speed is stored as a percentage, so the default of 100 scales to a factor of 1.0.
      EXPECT_FLOAT_EQ(s->speed.ScaledValue(), version > 6 ? 1.5f : 1.0f) << "the speed factor follows";
    }
  }
}

TEST_F(SpriteArchiveTest, OldestPicturesBecomeTheDocumentsAtTheFirstRunTimeObject) {
  ArchiveWriter w;
  w.Block(L"DS_SparkleConstructor", 1);
  WriteSpriteBlock(w, 1);
  auto sparkle = ReadWhole<DS_SparkleConstructor>(w.bytes());
  ASSERT_TRUE(sparkle);
  sparkle->count.Value() = 1;
  // Only what CreateRenderObject does to the links and the document is checked here, so the object
  // it returns is deleted at once.
  delete sparkle->CreateRenderObject();

  // After migration the image link is named after the first legacy frame, the document holds the
  // delays and both frames under that key, and the legacy lists are emptied.
  const std::vector<StoredResource> frames = LegacyFrames();
  const FileLinkKey image = sparkle->image.Value();
  EXPECT_EQ(image.name, frames.front().Name());
  EXPECT_EQ(document->GetImageTextures(sparkle->image).delays, (std::vector<float>{0.25f, 0.5f}));
  EXPECT_EQ(document->GetStoredResources(ResourceKey(image)).size(), 2u) << "both frames are filed";
  EXPECT_EQ(sparkle->secondImage.Value().name, L"legacy-glow.dds");
  EXPECT_TRUE(sparkle->legacyImages.frames.empty());
  EXPECT_TRUE(sparkle->legacyImages.delays.empty());

  // Once named, the picture is never filed again.
  delete sparkle->CreateRenderObject();
  // The second call finds the image already named and leaves the link as it is.
  EXPECT_EQ(sparkle->image.Value(), image);
}

// ---- every member at every version -------------------------------------------------------

// A member's block: its head, its own fields, then the parent's block.
using BlockWriter = std::function<void(ArchiveWriter&)>;

// Defaults to the newest sprite and view block versions, 7 and 2.
BlockWriter Sprite(int version = 7, int viewVersion = 2) {
  return [=](ArchiveWriter& w) { WriteSpriteBlock(w, version, viewVersion); };
}

// Writes the head, then the own fields if a writer is given, then the parent's whole block; Bird
// over Fish over Sprite nests three blocks this way.
BlockWriter Member(const wchar_t* tag, int version, BlockWriter own, BlockWriter parent) {
  return [=](ArchiveWriter& w) {
    w.Block(tag, version);
    if (own) own(w);
    parent(w);
  };
}

// Fish's own fields are maxSpeedX 33 and maxSpeedY 22; Bird and Ghost reuse this block as their
// parent.
BlockWriter Fish() {
  return Member(
      L"DS_FishConstructor", 1, [](ArchiveWriter& w) { w.Float(33).Float(22); }, Sprite());
}

void WriteEdges(ArchiveWriter& w) {
  // Edge k holds mode k+1 and the times 100+k, 200+k, 300+k and 400+k, which the flow 4 case
  // checks field by field.
  for (int k = 0; k < 4; ++k)
    w.Block(L"DS_BoundControl", 1).Long(k + 1).UInt(100 + k).UInt(200 + k).UInt(300 + k).UInt(400 + k);
}

BlockWriter Flow(int version, int32_t orientation = 3) {
  return Member(
      L"DS_FlowConstructor", version,
      [=](ArchiveWriter& w) {
        // The angle is 250, lateral amplitude 6, lateral rate 8 and flow speed 120; orientation is
        // written from version 2 on and the four edges from version 4 on.
        w.UInt(250).UInt(6).UInt(8).Float(120);
        if (version >= 2) w.Long(orientation);
        if (version >= 4) WriteEdges(w);
      },
      Sprite());
}

BlockWriter StatObj(int version, int spriteVersion = 7) {
  return Member(
      L"DS_StatObjConstructor", version,
      [=](ArchiveWriter& w) {
        // The rectangle values are 10, 50, 20, 60, 30, 40 and the rotation is 35; below version 2
        // two more longs, 1 and 2, carry the flips.
        w.Long(10).Long(50).Long(20).Long(60).Long(30).Long(40).UInt(35);
        if (version < 2) w.Long(1).Long(2);
      },
      Sprite(spriteVersion));
}

template <class T>
T& As(DS_IOF_Item& item) {
  // A wrong class throws instead of dereferencing null; the case loop catches the throw and
  // reports it as a failure.
  T* typed = dynamic_cast<T*>(&item);
  if (!typed) throw std::runtime_error("another class");
  return *typed;
}

void ExpectFlow(DS_FlowConstructor& f, int orientation) {
  EXPECT_EQ(f.angle.Value(), 250u);
  EXPECT_EQ(f.lateralAmplitude.Value(), 6u);
  // The stored amplitude 6 scales to 18, and the stored rate 8 scales to 2.0.
  EXPECT_FLOAT_EQ(f.lateralAmplitude.ScaledValue(), 18.0f);
  EXPECT_EQ(f.lateralRate.Value(), 8u);
  EXPECT_FLOAT_EQ(f.lateralRate.ScaledValue(), 2.0f);
  EXPECT_EQ(f.flowSpeed, 120.0f);
  // Versions 0 and 1 store no orientation and read 0; version 2 reduces any nonzero value to 1 (7
  // becomes 1); from version 3 the stored 3 stands.
  EXPECT_EQ(f.orientationMode.Value(), orientation);
  // 12 is SpriteValues' count, read from the sprite block at the end of the chain.
  EXPECT_EQ(f.count.Value(), 12u) << "the parent block follows";
}

void ExpectStatObj(DS_StatObjConstructor& s, int flipV, int flipH) {
  const int rect[6] = {s.rect.left.Value(),   s.rect.right.Value(),   s.rect.top.Value(),
                       s.rect.bottom.Value(), s.rect.centreX.Value(), s.rect.centreY.Value()};
  EXPECT_EQ(std::vector<int>(rect, rect + 6), (std::vector<int>{10, 50, 20, 60, 30, 40}));
  EXPECT_EQ(s.rotationAngle.Value(), 35u);
  // Before version 2 the flips 1 and 2 in this block stand over a version 4 sprite block, which
  // has no flips; a version 5 or newer sprite block brings its own 3 and 5 instead.
  EXPECT_EQ(s.flipVertical.Value(), flipV);
  EXPECT_EQ(s.flipHorizontal.Value(), flipH);
}

TEST_F(SpriteArchiveTest, EveryMemberReadsEachOfItsVersions) {
  struct Case {
    const char* what;
    BlockWriter block;
    std::function<void(DS_IOF_Item&)> check;
  };
  const Case cases[] = {
      {"god rays",
       Member(
           L"DS_GodRayConstructor", 1, [](ArchiveWriter& w) { w.UInt(45); }, Sprite()),
       [](DS_IOF_Item& i) { EXPECT_EQ(As<DS_GodRayConstructor>(i).rayAngle.Value(), 45u); }},
      {"sparkles", Member(L"DS_SparkleConstructor", 1, nullptr, Sprite()),
       [](DS_IOF_Item& i) { EXPECT_EQ(As<DS_SparkleConstructor>(i).count.Value(), 12u); }},
      {"fish", Fish(),
       [](DS_IOF_Item& i) {
         EXPECT_EQ(As<DS_FishConstructor>(i).maxSpeedX, 33.0f);
         EXPECT_EQ(As<DS_FishConstructor>(i).maxSpeedY, 22.0f);
       }},
      {"birds", Member(L"DS_BirdConstructor", 1, nullptr, Fish()),
       [](DS_IOF_Item& i) { EXPECT_EQ(As<DS_BirdConstructor>(i).maxSpeedY, 22.0f); }},
      {"ghosts 2", Member(L"DS_GhostConstructor", 2, nullptr, Fish()),
       [](DS_IOF_Item& i) {
         auto& g = As<DS_GhostConstructor>(i);
         EXPECT_EQ(g.maxSpeedX, 33.0f);
         // From version 2 the ghost keeps whatever timing it stored; older ghosts are covered by
         // the test below.
         EXPECT_EQ(g.timing.Value(), kTimingContinuous) << "the stored timing stays";
       }},
      {"fog",
       Member(
           L"DS_FogConstructor", 1, [](ArchiveWriter& w) { w.Float(14).Float(15); }, Sprite()),
       [](DS_IOF_Item& i) {
         EXPECT_EQ(As<DS_FogConstructor>(i).maxDriftX, 14.0f);
         EXPECT_EQ(As<DS_FogConstructor>(i).maxDriftY, 15.0f);
       }},
      {"lightning 2",
       Member(
           L"DS_LightingConstructor", 2, [](ArchiveWriter& w) { w.UInt(300).UInt(700); }, Sprite()),
       [](DS_IOF_Item& i) {
         auto& l = As<DS_LightingConstructor>(i);
         EXPECT_EQ(l.pauses.low.Value(), 300u);
         EXPECT_EQ(l.pauses.high.Value(), 700u);
       }},
      {"lightning 1", Member(L"DS_LightingConstructor", 1, nullptr, Sprite()),
       [](DS_IOF_Item& i) {
         auto& l = As<DS_LightingConstructor>(i);
         // Version 1 stores no pauses, so they read as 100 and 500, and the timing becomes a
         // random timeline.
         EXPECT_EQ(l.pauses.low.Value(), 100u);
         EXPECT_EQ(l.pauses.high.Value(), 500u);
         EXPECT_EQ(l.timing.Value(), kTimingRandom);
         EXPECT_TRUE(dynamic_cast<QXI_RandomTimeLine*>(l.timing.Current()));
         EXPECT_EQ(l.timing.flags, 0x10u) << "bit 0 cleared, the others kept";
       }},
      {"grass",
       Member(
           L"DS_GrassConstructor", 1, [](ArchiveWriter& w) { w.Float(4.5f); }, Sprite()),
       [](DS_IOF_Item& i) { EXPECT_EQ(As<DS_GrassConstructor>(i).swayAmplitude, 4.5f); }},
      {"flow 0", Flow(0), [](DS_IOF_Item& i) { ExpectFlow(As<DS_FlowConstructor>(i), 0); }},
      {"flow 1", Flow(1), [](DS_IOF_Item& i) { ExpectFlow(As<DS_FlowConstructor>(i), 0); }},
      {"flow 2, turned", Flow(2, 7), [](DS_IOF_Item& i) { ExpectFlow(As<DS_FlowConstructor>(i), 1); }},
      {"flow 2, upright", Flow(2, 0), [](DS_IOF_Item& i) { ExpectFlow(As<DS_FlowConstructor>(i), 0); }},
      {"flow 3", Flow(3), [](DS_IOF_Item& i) { ExpectFlow(As<DS_FlowConstructor>(i), 3); }},
      {"flow 4", Flow(4),
       [](DS_IOF_Item& i) {
         auto& f = As<DS_FlowConstructor>(i);
         // From version 4 the four DS_BoundControl blocks follow the orientation, in the order
         // WriteEdges wrote them.
         ExpectFlow(f, 3);
         for (int k = 0; k < 4; ++k) {
           const DS_BoundControl& e = f.edges[k];
           EXPECT_EQ(e.mode.Value(), k + 1);
           EXPECT_EQ(e.fadeOutTime.Value(), 100u + k);
           EXPECT_EQ(e.fadeInTime.Value(), 200u + k);
           EXPECT_EQ(e.shortestPause.Value(), 300u + k);
           EXPECT_EQ(e.longestPause.Value(), 400u + k);
         }
       }},
      {"rain", Member(L"DS_RainConstructor", 1, nullptr, Flow(4)),
       [](DS_IOF_Item& i) { ExpectFlow(As<DS_RainConstructor>(i), 3); }},
      {"placed sprite 2", StatObj(2),
       [](DS_IOF_Item& i) { ExpectStatObj(As<DS_StatObjConstructor>(i), 3, 5); }},
      {"placed sprite 1", StatObj(1, 4),
       [](DS_IOF_Item& i) { ExpectStatObj(As<DS_StatObjConstructor>(i), 1, 2); }},
      {"placed sprite 0", StatObj(0, 4),
       [](DS_IOF_Item& i) { ExpectStatObj(As<DS_StatObjConstructor>(i), 1, 2); }},
      {"placed sprite 1, flips stored again", StatObj(1, 5),
       [](DS_IOF_Item& i) { ExpectStatObj(As<DS_StatObjConstructor>(i), 3, 5); }},
      {"flowers",
       Member(
           L"DS_FlowerConstructor", 1, [](ArchiveWriter& w) { w.Float(2.5f); }, StatObj(2)),
       [](DS_IOF_Item& i) {
         EXPECT_EQ(As<DS_FlowerConstructor>(i).swayAmplitude, 2.5f);
         ExpectStatObj(As<DS_FlowerConstructor>(i), 3, 5);
       }},
      {"discharges", Member(L"DS_DischargeConstructor", 1, nullptr, StatObj(2)),
       [](DS_IOF_Item& i) { ExpectStatObj(As<DS_DischargeConstructor>(i), 3, 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveWriter w;
    c.block(w);
    // ReadWholeItem picks the class from the tag in the stream, so the check first casts the item
    // with As.
    const std::unique_ptr<DS_IOF_Item> item = ReadWholeItem(w.bytes());
    ASSERT_TRUE(item);
    // The catch turns a wrong-class throw from As into one failure for this case and lets the
    // remaining cases run.
    try {
      c.check(*item);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST_F(SpriteArchiveTest, OldGhostsGetARandomTimelineOfSlowFades) {
  // Ghost versions 0 and 1 store no timing of their own.
  for (int version : {0, 1}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    Member(L"DS_GhostConstructor", version, nullptr, Fish())(w);
    const auto ghost = ReadWhole<DS_GhostConstructor>(w.bytes());
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->timing.Value(), kTimingRandom);
    const auto* timeline = dynamic_cast<QXI_RandomTimeLine*>(ghost->timing.Current());
    ASSERT_TRUE(timeline);
    // The current timeline must be the same object the timing keeps under kTimingRandom, not a
    // separate copy.
    EXPECT_EQ(ghost->timing.StoredTimeline(kTimingRandom), timeline);
    const DurationRanges& r = timeline->ranges;
    // Both duration ranges are zero; only the fades are set, at 150 each.
    EXPECT_EQ((std::vector<unsigned int>{r.first.low.Value(), r.first.high.Value(), r.second.low.Value(),
                                         r.second.high.Value(), r.fadeIn.Value(), r.fadeOut.Value()}),
              (std::vector<unsigned int>{0, 0, 0, 0, 150, 150}));
    // The fade is kept in hundredths of a second, so 150 is 1.5 s.
    EXPECT_FLOAT_EQ(r.FadeInSeconds(), 1.5f);
  }
}

TEST_F(SpriteArchiveTest, ParentTagsAreNotChecked) {
  // Every parent block under another tag: the fields still land.
  ArchiveWriter right, wrong;
  Member(
      L"DS_GodRayConstructor", 1, [](ArchiveWriter& w) { w.UInt(45); }, Sprite())(right);
  std::vector<uint8_t> bytes = right.bytes();
  // Each X string has the same length as the tag it replaces, so the byte count stays the same and
  // every later field keeps its offset.
  for (const std::wstring tag : {L"DS_BaseSpriteProp", L"DS_ViewObjCtrl", L"DS_ABObj_Constructor"}) {
    ArchiveWriter from, to;
    from.WString(tag);
    to.WString(std::wstring(tag.size(), L'X'));
    // Searches for the tag as the writer encodes it; the ASSERT makes sure every parent tag really
    // occurs before it is overwritten.
    const auto at = std::search(bytes.begin(), bytes.end(), from.bytes().begin(), from.bytes().end());
    ASSERT_NE(at, bytes.end());
    std::copy(to.bytes().begin(), to.bytes().end(), at);
  }
  const auto rays = ReadWhole<DS_GodRayConstructor>(bytes);
  ASSERT_TRUE(rays);
  EXPECT_EQ(rays->rayAngle.Value(), 45u);
  EXPECT_EQ(rays->count.Value(), 12u);
  // 0.9375 and "sprites" come from SpriteValues, so they show the view and sprite blocks were read
  // under the replaced tags.
  EXPECT_EQ(rays->viewRight, 0.9375f);
  EXPECT_EQ(rays->name, L"sprites");
}

TEST_F(SpriteArchiveTest, CutBlocksEndTheStreamQuietly) {
  ArchiveWriter w;
  Member(L"DS_RainConstructor", 1, nullptr, Flow(4))(w);
  const std::vector<uint8_t>& whole = w.bytes();
  // Every shorter prefix is read, from empty up to one byte short; each must leave the archive at
  // its end after ReadByClassName.
  for (size_t length = 0; length < whole.size(); ++length) {
    TestArchive in(std::vector<uint8_t>(whole.begin(), whole.begin() + length), SourceMode::Memory);
    IOF_Virtual_Reader::ReadByClassName(in.archive());
    EXPECT_TRUE(in.archive()->Ended()) << length << " bytes";
  }
}

// ---- saving ------------------------------------------------------------------------------

TEST_F(SpriteArchiveTest, WhatEachMemberSavesReadsBackAsItWas) {
  ArchiveWriter w;
  // Every block here is at its newest version, so apart from lighting the saved bytes must match
  // the written bytes exactly.
  const BlockWriter blocks[] = {
      Member(
          L"DS_GodRayConstructor", 1, [](ArchiveWriter& w) { w.UInt(45); }, Sprite()),
      Member(L"DS_SparkleConstructor", 1, nullptr, Sprite()),
      Fish(),
      Member(L"DS_BirdConstructor", 1, nullptr, Fish()),
      Member(L"DS_GhostConstructor", 2, nullptr, Fish()),
      Member(
          L"DS_FogConstructor", 1, [](ArchiveWriter& w) { w.Float(14).Float(15); }, Sprite()),
      Member(
          L"DS_LightingConstructor", 2, [](ArchiveWriter& w) { w.UInt(300).UInt(700); }, Sprite()),
      Member(
          L"DS_GrassConstructor", 1, [](ArchiveWriter& w) { w.Float(4.5f); }, Sprite()),
      Flow(4),
      Member(L"DS_RainConstructor", 1, nullptr, Flow(4)),
      StatObj(2),
      Member(
          L"DS_FlowerConstructor", 1, [](ArchiveWriter& w) { w.Float(2.5f); }, StatObj(2)),
      Member(L"DS_DischargeConstructor", 1, nullptr, StatObj(2)),
  };
  for (const BlockWriter& block : blocks) {
    ArchiveWriter stored;
    block(stored);
    const std::unique_ptr<DS_IOF_Item> item = ReadWholeItem(stored.bytes());
    ASSERT_TRUE(item);
    // The current writer's block of the same fields, read back, saves the same again.
    const std::vector<uint8_t> saved = SavedBytes(*item);
    const std::unique_ptr<DS_IOF_Item> again = ReadWholeItem(saved);
    ASSERT_TRUE(again);
    // Saving the read-back item gives the same bytes again, so a second save is stable.
    EXPECT_EQ(SavedBytes(*again), saved);
    // For lighting the test checks only the stable round trip and does not compare against the
    // hand-written block.
    if (dynamic_cast<DS_LightingConstructor*>(item.get()) == nullptr) {
      EXPECT_EQ(saved, stored.bytes()) << "the newest versions save what they read";
    }
  }
}

}  // namespace
