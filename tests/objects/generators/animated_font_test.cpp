/*
 * Tests how DS_AnimatedFont reads its block: text, frame speed, scale, three layout values and a
 * flag, a glyph table keyed by character, an image list and the static generator block. It also
 * checks saving, filing glyph bytes with the document, and a glyph count that overruns the stream.
 * The Font helper then hands in loaded glyphs directly. This lets letters be checked as quads on
 * one layer, with the line scaled about the origin, frames stepped on the font's clock, and no
 * allocation once running.
 */
#include "objects/generators/animated_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generator_fixtures.h"
#include "support/allocation_counter.h"
#include "support/test_archive.h"

namespace {

using namespace generator_fixtures;
using sprite_fixtures::ReadWhole;

using AnimatedFontTest = GeneratorTest;

// The block up to its glyph table's count.
ArchiveWriter FontHead() {
  ArchiveWriter w;
  // 150 and 50 read as frame speed 1.5 and scale 0.5; 7, 8 and 9 fill the layout and -4 the flag.
  w.Block(L"DS_AnimatedFont", 1).WString(L"Hi!").UInt(150).UInt(50).UInt(7).UInt(8).UInt(9).Int(-4);
  return w;
}

TEST_F(AnimatedFontTest, TheBlockReadsTheTextTheGlyphTableAndTheImages) {
  const GeneratorValues v;
  ArchiveWriter w = FontHead();
  // Two table entries, each a character written as a short and then its image link, followed by a
  // list of three links.
  w.UInt(2).Short(L'H').WString(L"h.dds").Int64(31).Short(L'i').WString(L"i.dds").Int64(32);
  w.UInt(3).WString(L"h.dds").Int64(31).WString(L"i.dds").Int64(32).WString(L"bang.dds").Int64(33);
  WriteStaticBlock(w);
  const auto f = ReadWhole<DS_AnimatedFont>(w.bytes());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->text, qxi_string(L"Hi!"));
  EXPECT_FLOAT_EQ(f->frameSpeed.ScaledValue(), 1.5f);
  EXPECT_FLOAT_EQ(f->scale.ScaledValue(), 0.5f);
  EXPECT_EQ(f->layout[0].Value(), 7u);
  EXPECT_EQ(f->layout[1].Value(), 8u);
  EXPECT_EQ(f->layout[2].Value(), 9u);
  EXPECT_EQ(f->layoutFlag.Value(), -4);
  ASSERT_EQ(f->glyphTable.size(), 2u);
  EXPECT_EQ(f->glyphTable.at(L'H'), (FileLinkKey{L"h.dds", 31}));
  EXPECT_EQ(f->glyphTable.at(L'i'), (FileLinkKey{L"i.dds", 32}));
  ASSERT_EQ(f->glyphImages.size(), 3u);
  EXPECT_EQ(f->glyphImages[2].Value(), (FileLinkKey{L"bang.dds", 33}));
  EXPECT_EQ(f->origin.Value(), v.origin);
  ASSERT_EQ(f->mainParticles.size(), 2u);
  EXPECT_EQ(f->mainParticles[1].position, v.stored[1]);
}

TEST_F(AnimatedFontTest, SavingReadsBackAlikeAndFilesTheGlyphs) {
  ArchiveWriter w = FontHead();
  w.UInt(1).Short(L'H').WString(L"h.dds").Int64(31);
  w.UInt(1).WString(L"h.dds").Int64(31);
  WriteStaticBlock(w);
  const auto font = ReadWhole<DS_AnimatedFont>(w.bytes());
  ASSERT_TRUE(font);
  StoredResource glyph(L"h.dds");
  const std::string payload = "GLYPH-BYTES";
  glyph.SetBytes(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<uint32_t>(payload.size()));
  // The glyph's bytes are stored under its key; the document is saved after the font and must
  // carry them.
  document->GetStoredResources(ResourceKey(FileLinkKey{L"h.dds", 31})).push_back(glyph);
  EXPECT_EQ(sprite_fixtures::SavedBytes(*font), w.bytes());
  const std::vector<uint8_t> filed = sprite_fixtures::SavedBytes(*document);
  EXPECT_NE(std::search(filed.begin(), filed.end(), payload.begin(), payload.end()), filed.end());
}

TEST_F(AnimatedFontTest, AGlyphCountPastTheBytesEndsTheStream) {
  ArchiveWriter w = FontHead();
  // A count of all ones with only one entry behind it: both tables stay empty and the stream is
  // marked ended, but the font is still returned.
  w.UInt(0xFFFFFFFF).Short(L'H').WString(L"h.dds").Int64(31);
  TestArchive in(w.bytes(), SourceMode::Memory);
  const std::unique_ptr<DS_IOF_Item> item = IOF_Virtual_Reader::ReadByClassName(in.archive());
  auto* font = dynamic_cast<DS_AnimatedFont*>(item.get());
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->glyphTable.empty());
  EXPECT_TRUE(font->glyphImages.empty());
  EXPECT_TRUE(in.stream().Ended());
}

// A glyph of `width` x `height` pixels whose frames last `delays`.
LoadedImage Glyph(uint32_t width, uint32_t height, std::vector<float> delays) {
  // Only the size and one delay per frame are filled in; no pixels are needed here.
  LoadedImage image;
  image.width = width;
  image.height = height;
  image.delays = std::move(delays);
  return image;
}

// A font whose glyphs the test hands in after binding, as the document would give them.
struct Font {
  // Binds through Running and swaps in the given glyphs. Each glyph gets a fresh frame cursor, so
  // the two lists stay the same length, and then the letters are written onto the layer.
  explicit Font(DS_AnimatedFont& gen, std::vector<LoadedImage> glyphs) : run(gen) {
    DS_AnimatedFont& f = run.gen();
    f.glyphTextures = std::move(glyphs);
    f.glyphFrames.assign(f.glyphTextures.size(), FrameCursor());
    f.WriteLetters(*run.object);
  }
  DS_AnimatedFont& gen() { return run.gen(); }
  const SpriteLayer& layer() { return run.object->Layer(0); }
  Running<DS_AnimatedFont> run;
};

TEST_F(AnimatedFontTest, LettersTakeTheirGlyphsSizesAndTheLineScalesAboutTheOrigin) {
  DS_AnimatedFont gen;
  gen.origin.Set(D3DXVECTOR3(10, 20, 0));
  gen.scale.Set(50);
  gen.mainParticles = {GenParticle(D3DXVECTOR3(4, 6, 0)), GenParticle(D3DXVECTOR3(30, 10, 0))};
  Font font(gen, {Glyph(2, 3, {1}), Glyph(5, 4, {1})});
  const SpriteLayer& layer = font.layer();
  ASSERT_EQ(layer.count, 2u);
  struct Letter {
    float left, top, width, height;
  };
  // Each quad has its corner at its particle and the glyph's pixel size: (4, 6) with 2 × 3 and
  // (30, 10) with 5 × 4, all white.
  const Letter letters[2] = {{4, 6, 2, 3}, {30, 10, 5, 4}};
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const DX_V::PCT* q = &layer.vertices[4 * i];
    EXPECT_FLOAT_EQ(q[1].x, letters[i].left);
    EXPECT_FLOAT_EQ(q[1].y, letters[i].top);
    EXPECT_FLOAT_EQ(q[2].x, letters[i].left + letters[i].width);
    EXPECT_FLOAT_EQ(q[2].y, letters[i].top + letters[i].height);
    EXPECT_EQ(q[0].colour, 0xFFFFFFFFu);
  }
  // Halved towards (10, 20): the first letter's corner (4, 6) lands at (7, 13).
  D3DXVECTOR3 corner(4, 6, 0), out;
  D3DXVec3TransformCoord(&out, &corner, &layer.mesh.world);
  EXPECT_FLOAT_EQ(out.x, 7);
  EXPECT_FLOAT_EQ(out.y, 13);
}

TEST_F(AnimatedFontTest, OnlyLettersWithBothAParticleAndAGlyphAreWritten) {
  struct Case {
    size_t particles, glyphs;
    uint32_t letters;
  };
  // Letters are written for the smaller of the particle and glyph counts: 3 and 2 give 2, and none
  // of either gives 0.
  const Case cases[] = {{3, 2, 2}, {1, 2, 1}, {2, 0, 0}, {0, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.particles << " particles, " << c.glyphs << " glyphs");
    DS_AnimatedFont gen;
    gen.mainParticles.assign(c.particles, GenParticle(D3DXVECTOR3(1, 2, 0)));
    Font font(gen, std::vector<LoadedImage>(c.glyphs, Glyph(4, 4, {1})));
    EXPECT_EQ(font.gen().LetterCount(), c.letters);
    EXPECT_EQ(font.layer().count, c.letters);
  }
}

TEST_F(AnimatedFontTest, GlyphsPlayTheirFramesOnTheFontsClock) {
  struct Case {
    unsigned frameSpeed;
    uint32_t after[3];  // the two-frame glyph's frame after each step
  };
  // Frames of 0.15 s; steps of 0.1 s at speed 100 %, 0.2 s at 200 %, none at 0.
  const Case cases[] = {{100, {0, 1, 1}}, {200, {1, 0, 1}}, {0, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame speed " << c.frameSpeed);
    DS_AnimatedFont gen;
    gen.frameSpeed.Set(c.frameSpeed);
    gen.mainParticles.assign(2, GenParticle(D3DXVECTOR3(0, 0, 0)));
    Font font(gen, {Glyph(4, 4, {0.15f, 0.15f}), Glyph(4, 4, {0.15f})});
    const float times[3] = {0.1f, 0.2f, 0.3f};
    for (int i = 0; i < 3; ++i) {
      font.run.Update(times[i]);
      EXPECT_EQ(font.gen().glyphFrames[0].index, c.after[i]) << "step " << i;
      EXPECT_EQ(font.gen().glyphFrames[1].index, 0u) << "a single frame never changes";
    }
  }
}

TEST_F(AnimatedFontTest, SteadyFramesAllocateNothing) {
  DS_AnimatedFont gen;
  gen.mainParticles.assign(3, GenParticle(D3DXVECTOR3(0, 0, 0)));
  Font font(gen, std::vector<LoadedImage>(3, Glyph(4, 4, {0.05f, 0.05f, 0.05f})));
  // The first update runs before the counter starts; only the 58 later ones are counted.
  font.run.Update(0.1f);
  AllocationCounter counter;
  for (int i = 2; i < 60; ++i) font.run.Update(i / 20.0f);
  EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
