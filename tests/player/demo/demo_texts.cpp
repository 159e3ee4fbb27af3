#include <cmath>
#include <string>

#include "core/timing/timelines.h"
#include "demo/demo_support.h"
#include "objects/effect_sprites/explosion.h"
#include "objects/effect_sprites/glow_discharge.h"
#include "objects/text/particle_text.h"
#include "objects/text/sprite_text.h"
#include "objects/text/text_picture.h"

namespace {

// White block letters (S, T, A, R), each 3 x 5 cells of 2 x 2 pixels, on a clear 64 x 16
// picture, with a cell's gap between letters.
std::vector<uint8_t> LetterBytes(const char* text) {
  const auto glyph = [](char c) -> const char* {
    switch (c) {
      case 'S':
        return "###"
               "#.."
               "###"
               "..#"
               "###";
      case 'T':
        return "###"
               ".#."
               ".#."
               ".#."
               ".#.";
      case 'A':
        return ".#."
               "#.#"
               "###"
               "#.#"
               "#.#";
      default:  // 'R'
        return "##."
               "#.#"
               "##."
               "#.#"
               "#.#";
    }
  };
  const size_t length = std::char_traits<char>::length(text);
  std::vector<uint32_t> pixels(64 * 16, 0);
  for (size_t i = 0; i < length; ++i) {
    const char* cells = glyph(text[i]);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col) {
        if (cells[row * 3 + col] != '#') continue;
        const int x0 = 4 + static_cast<int>(i) * 8 + col * 2, y0 = 3 + row * 2;
        for (int y = y0; y < y0 + 2; ++y)
          for (int x = x0; x < x0 + 2 && x < 64; ++x) pixels[static_cast<size_t>(y * 64 + x)] = 0xFFFFFFFF;
      }
  }
  return MakeDdsImage(64, 16, pixels);
}

DS_NamedFileLinkData LetterImage(DS_DocResManager& document, const wchar_t* name, const char* text) {
  return FiledImage(document, name, LetterBytes(text));
}

}  // namespace

// A link back to the first slide, a text scrolling across once per turn of its timeline,
// an explosion coming and going, and a glowing bolt (drawn where the resource module holds
// its bolt picture).
std::vector<DS_SafePtr<QXI_RenderObj>> TextsAndBursts(DS_DocResManager& document, int slide) {
  FiledEffect(document, "SpriteEffect", {L"assetpak.dll", 97});
  FiledEffect(document, "ParticleTextEffect", {L"assetpak.dll", 198});
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  DS_TextLink link;
  link.id = DemoId(0x0010, slide);
  link.params.images.Set(LetterImage(document, L"demo-start.dds", "START"));
  link.params.colours.colours.Value() = {0x0040E0FF};
  link.quad.SetCentered(D3DXVECTOR3(26, 18, 0), 40, 10);
  link.spinSpeed.Set(0);
  link.targetSlide.Set(0);
  objects.emplace_back(link.CreateRenderObject());

  DS_ScrollingTex scrolling;
  scrolling.id = DemoId(0x0011, slide);
  scrolling.params.images.Set(LetterImage(document, L"demo-stars.dds", "STARS"));
  scrolling.params.colours.colours.Value() = {0x00FFE0A0};
  scrolling.quad.SetCentered(D3DXVECTOR3(91, 7, 0), 60, 8);
  scrolling.spinSpeed.Set(0);
  scrolling.direction.Set(2);
  scrolling.timing.Set(kTimingRandom);
  objects.emplace_back(scrolling.CreateRenderObject());

  DS_ExplosionConstructor burst;
  burst.id = DemoId(0x0012, slide);
  burst.effect.Set(FileLinkKey{L"assetpak.dll", 97});
  burst.image = StoreImage(document, {L"demo-burst.dds", 0}, ImageBytes(32, 32, [](float dx, float dy) {
                             return AlphaBits(1 - std::sqrt(dx * dx + dy * dy)) | 0xFFFFFF;
                           }));
  burst.secondImage = StoreImage(document, {L"demo-noise.dds", 0}, ImageBytes(32, 32, [](float dx, float dy) {
                                   const float n =
                                       0.5f + 0.5f * std::sin(9 * dx + 5 * dy) * std::cos(7 * dy - 3 * dx);
                                   return 0xFF000000u | static_cast<uint32_t>(n * 255) * 0x010101u;
                                 }));
  burst.centre.Set(D3DXVECTOR3(150, 18, 0));
  burst.size.Set(40);
  burst.colour.Set(0x0040A0FF);
  burst.secondColour.Set(0x000000C0);
  burst.seed.Set(7);
  burst.timing.Set(kTimingRandom);
  objects.emplace_back(burst.CreateRenderObject());

  DS_DischargeFXConstructor bolt;
  bolt.id = DemoId(0x0013, slide);
  bolt.p0.Set(D3DXVECTOR3(62, 28, 0));
  bolt.p1.Set(D3DXVECTOR3(122, 28, 0));
  bolt.count.Set(10);
  bolt.size.Set(8);
  // The module's bolt picture of its style, filed with the project under the module's key:
  // bright along its middle, each half of it jagged its own way.
  StoreImage(document, {L"assetpak.dll", 95}, ImageBytes(32, 16, [](float dx, float dy) {
               const float bend = 0.3f * std::sin(dx * (dx < 0 ? 9.0f : 13.0f));
               return AlphaBits(1 - 3 * std::fabs(dy - bend)) | 0xFFFFFF;
             }));
  bolt.secondImage =
      StoreImage(document, {L"demo-discharge-glow.dds", 0},
                 ImageBytes(16, 16, [](float, float dy) { return AlphaBits(1 - std::fabs(dy)) | 0xFFFFFF; }));
  objects.emplace_back(bolt.CreateRenderObject());
  return objects;
}

// A sprite text on the left, its picture filed under its own key as the authoring tool
// leaves it, and a text picture on the right: gold letters shaded down their height over a
// soft panel, casting a shadow.
std::vector<DS_SafePtr<QXI_RenderObj>> TextPictures(DS_DocResManager& document, int slide) {
  std::vector<DS_SafePtr<QXI_RenderObj>> objects;

  DS_StaticTextConstructor sprite;
  sprite.id = DemoId(0x0010, slide);
  sprite.effect = FiledEffect(document, "SpriteEffect", {L"assetpak.dll", 97});
  sprite.text.Set(L"STAR");
  sprite.centre.Set(D3DXVECTOR3(48, 18, 0));
  sprite.boxWidth.Set(64);
  sprite.boxHeight.Set(16);
  sprite.colour.Set(0x0060E0FF);
  sprite.imageKey.guid = DemoId(0x0011, slide);
  const std::vector<uint8_t> letters = LetterBytes("STAR");
  document.FileGuidImage(sprite.imageKey.guid, letters.data(), static_cast<uint32_t>(letters.size()));
  document.StoreGuidImage(sprite.imageKey.guid, sprite.imageKey.name, sprite.imageKey.flag != 0);
  objects.emplace_back(sprite.CreateRenderObject());

  QXI_2DTex picture;
  picture.id = DemoId(0x0012, slide);
  picture.effect = FiledEffect(document, "TextPictureEffect", {L"assetpak.dll", 901});
  // A text picture writes its effect's key alone: the project carries the effect only when
  // it is filed for the save here.
  document.StoreFileLink(picture.effect);
  picture.quad.SetCentered(D3DXVECTOR3(132, 18, 0), 64, 16);
  picture.params.text.Set(L"STARS");
  picture.params.fontColour.Set(0x0040D0FF);
  picture.params.horizontalPlacement.Set(1);
  picture.params.verticalPlacement.Set(1);
  picture.shadowOn.Set(1);
  picture.shadowDistance.Set(2);
  // The letters, their shading (light at the top, darker down) and the panel behind them.
  DS_NamedFileLinkData pictures = LetterImage(document, L"demo-stars-text.dds", "STARS");
  const DS_NamedFileLinkData shade =
      FiledImage(document, L"demo-stars-shade.dds", ImageBytes(64, 16, [](float, float dy) {
                   return 0xFF000000u | 0x010101u * static_cast<uint32_t>(255 - 60 * (dy + 1));
                 }));
  const DS_NamedFileLinkData panel =
      FiledImage(document, L"demo-stars-panel.dds", ImageBytes(16, 16, [](float dx, float dy) {
                   return AlphaBits(2.5f * (1 - std::fmax(dx * dx, dy * dy))) | 0x302050u;
                 }));
  for (const DS_NamedFileLinkData* more : {&shade, &panel})
    pictures.imageLinks.push_back(more->imageLinks.front());
  picture.textPictures.Set(pictures);
  objects.emplace_back(picture.CreateRenderObject());
  return objects;
}
