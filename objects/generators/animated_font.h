#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "core/links/file_link_key.h"
#include "objects/generators/static_generators.h"

// A line of text whose letters are images, laid out by the authoring tool: main particle i
// is letter i's top-left corner and glyph image i its picture. Each letter is one sprite of
// its image's size, drawn with its own texture; the whole line is scaled about the origin
// and every glyph plays its frames on the font's clock.
class DS_AnimatedFont : public DS_StaticGenerator {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The clock, then every glyph's frames; the sprites stay as written.
  void Advance(float time, DS_ParticlesObj& object) override;
  // The textures of the glyph images, the letters, the line's scale about the origin.
  void BindRenderObject(DS_ParticlesObj& object) override;
  // Letter by letter, each with its glyph's current frame on stage 0.
  void Draw(DS_ABRender& renderer, DS_ParticlesObj& object) override;
  DS_ParticleGenerator* Clone() const override { return new DS_AnimatedFont(*this); }

  // Letter i over glyph i's size at main particle i, white, into layer 0; the layer's
  // world matrix scales the line about the origin.
  void WriteLetters(DS_ParticlesObj& object);
  // Letters to write and draw: only as many as there are both particles and glyphs, and at
  // most kMaxObjectSprites.
  uint32_t LetterCount() const;

  // The text as typed; carried only.
  qxi_string text;
  UINTSclaleTo<float> frameSpeed{0.01f, 0.0f, 100};
  UINTSclaleTo<float> scale{0.01f, 0.0f, 100};
  // The authoring tool's layout values; carried only.
  MediaParamT<unsigned int> layout[3];
  MediaParamT<int> layoutFlag;
  // The image of each character; carried only.
  std::map<uint16_t, FileLinkKey> glyphTable;
  // One per letter, in layout order.
  std::vector<DS_ImageFileLink> glyphImages;
  std::vector<LoadedImage> glyphTextures;
  std::vector<FrameCursor> glyphFrames;
  GeneratorClock frameClock;
};
