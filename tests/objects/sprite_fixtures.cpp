/*
 * Builds the stored byte blocks of the sprite object chain, reads and re-saves objects through an
 * in-memory archive, and prepares a scene that needs no device. WriteSpriteBlock writes its own
 * header, then calls WriteViewBlock, which calls WriteSceneObjectBlock, so each level's header and
 * fields come before the fields of the level that wraps it. The version passed to each writer
 * decides which fields it writes. ReadWholeItem and SavedBytes are the two halves of a round-trip
 * check, and SceneTest::SetUp must run before any object is made.
 */
#include "sprite_fixtures.h"

#include <cstdlib>

#include "app/all_classes.h"
#include "core/registry/registry.h"
#include "core/timing/timing.h"
#include "support/gfx/dds_image.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace sprite_fixtures {

namespace {

// Fills a 2 x 2 DDS image with one colour, so four pixels, and stores it under `name`.
StoredResource Picture(const wchar_t* name, uint32_t argb) {
  StoredResource record(name);
  const std::vector<uint8_t> bytes = MakeDdsImage(2, 2, std::vector<uint32_t>(4, argb));
  record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return record;
}

// The writer takes the record's id, module, name and a copy of its payload.
void WriteRecord(ArchiveWriter& w, const StoredResource& record) {
  w.StoredResource(record.ResourceId(), record.ModuleName(), record.Name(),
                   std::vector<uint8_t>(record.Bytes(), record.Bytes() + record.Size()));
}

}  // namespace

void WriteSceneObjectBlock(ArchiveWriter& w, const SpriteValues& v) {
  w.Block(L"DS_ABObj_Constructor", 4).WString(v.name).Int(v.depth);
  w.Block(L"QXI_RenderObjData", 2).Guid(GUID{});
  w.Block(L"QXI_SmartTiming", 1).Int(kTimingContinuous).Int(v.applyMode).Int(v.timingFlags);
  w.Block(L"QXI_ContinuesTimeLine", 1).Block(L"QXI_Timing", 1);
  w.Int(1);
}

void WriteViewBlock(ArchiveWriter& w, int version, const SpriteValues& v) {
  w.Block(L"DS_ViewObjCtrl", version);
  for (int32_t edge : v.rect) w.Long(edge);
  for (float fraction : v.fractions) w.Float(fraction);
  w.Bool(v.viewFlag);
  // Only view blocks above version 1 store a frame speed.
  if (version > 1) w.UInt(v.viewFrameSpeed);
  WriteSceneObjectBlock(w, v);
}

void WriteSpriteBlock(ArchiveWriter& w, int version, int viewVersion, const SpriteValues& v) {
  w.Block(L"DS_BaseSpriteProp", version);
  WriteViewBlock(w, viewVersion, v);
  w.UInt(v.count);
  // Only sprite blocks below version 3 store a frame speed here.
  if (version < 3) w.UInt(v.spriteFrameSpeed);
  w.UInt(v.size).UInt(v.transparency).Int(v.blendMode).Int(v.colour);
  w.Float(v.pulseRate).Float(v.pulseMin).Float(v.pulseMax).Float(v.scaleMin).Float(v.scaleMax);
  // Version 1 stores its pictures inline, as a frame count, each frame record and then the second
  // picture, where later versions store two link keys.
  if (version == 1) {
    const std::vector<StoredResource> frames = LegacyFrames();
    w.Int(static_cast<int32_t>(frames.size()));
    for (const StoredResource& frame : frames) WriteRecord(w, frame);
    WriteRecord(w, Picture(L"legacy-glow.dds", 0xFF0000FF));
  } else {
    w.WString(v.image.name).Int64(v.image.id).WString(v.secondImage.name).Int64(v.secondImage.id);
  }
  w.UInt(v.secondFrameCount)
      .Float(v.secondFrameRate)
      .UInt(v.frameCount)
      .Float(v.frameRate)
      .Bool(v.stripAnimation);
  // Version 1 ends with a delay list: a count of 2, then 0.25 and 0.5 s, one per legacy frame.
  if (version == 1) {
    w.Int(2).Float(0.25f).Float(0.5f);
    return;
  }
  // Each later version adds one group. For example, version 5 writes the texture mode and both
  // flips, then stops before the static frames.
  if (version > 3) w.Int(v.textureMode);
  if (version > 4) w.Int(v.flipVertical).Int(v.flipHorizontal);
  if (version > 5) w.Int(v.staticFrames);
  if (version > 6) w.UInt(v.speed);
}

std::vector<StoredResource> LegacyFrames() {
  return {Picture(L"legacy-frame-1.dds", 0xFFFF0000), Picture(L"legacy-frame-2.dds", 0xFF00FF00)};
}

std::unique_ptr<DS_IOF_Item> ReadWholeItem(const std::vector<uint8_t>& bytes) {
  // Reading this marker right after the object shows that the reader used exactly the object's
  // bytes.
  constexpr int32_t kSentinel = 0x5B17E5;
  ArchiveWriter all;
  all.Bytes(bytes).Int(kSentinel);
  TestArchive in(all.bytes(), SourceMode::Memory);
  std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(in.archive());
  int sentinel = 0;
  in.archive()->ReadInt(sentinel);
  EXPECT_EQ(sentinel, kSentinel) << "the reader stopped elsewhere";
  return item;
}

std::vector<uint8_t> SavedBytes(DS_IOF_Item& item) {
  ArchiveWriter out;
  DS_IOF_Archive archive(std::make_unique<WritingStream>(out));
  item.Save(archive);
  return out.bytes();
}

FixedTimeline& UseFixedTimeline(QXI_SmartTiming& timing, float value, int state) {
  // SetTimeline takes ownership. The returned reference stays valid only while the timing keeps
  // this timeline.
  auto* timeline = new FixedTimeline();
  timeline->value = value;
  timeline->state = state;
  timing.SetTimeline(DS_SafePtr<QXI_Timing>(timeline));
  return *timeline;
}

void SceneTest::SetUp() {
  RegisterAllClasses();
  document = std::make_unique<DS_DocResManager>();
  // The document must be current before any object is created. TearDown's reset destroys it.
  DS_DocResManager::MakeCurrent(document.get());
  document->Frame().width = kSceneWidth;
  document->Frame().height = kSceneHeight;
  std::srand(1);
}

void SceneTest::TearDown() { document.reset(); }

}  // namespace sprite_fixtures
