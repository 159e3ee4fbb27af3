#pragma once
#include <guiddef.h>

#include "core/params/font_data.h"
#include "objects/effect_sprites/fx_controllers.h"

// The key under which the authoring tool stores the picture of a text.
struct TextImageKey {
  // A fresh GUID, an empty string, flag 1.
  static TextImageKey Fresh();

  GUID guid{};
  qxi_string name;
  int flag = 1;
};

// A line of text shown as one sprite with its stored picture, drawn through the effect's
// "CommonVretexColor". The string, the font and the text colour travel with the object;
// nothing draws from them. Without a stored picture the sprite is drawn untextured.
class DS_StaticTextConstructor : public DS_StatBaseFXCtrl {
 public:
  static constexpr int kVersion = 3;

  // Tinted red, with a fresh image key, faded by its timeline.
  DS_StaticTextConstructor();

  bool Save(DS_IOF_Archive& archive) override;
  // Versions 0 and 1 carry four legacy timings (a random timeline when the third is not
  // 0), version 3 and later the image key.
  void Load(DS_IOF_Archive& archive, int version);
  void UpdateParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_StaticTextConstructor(*this); }
  // An object not yet placed gets a fresh image key and the scene's centre; then the
  // effect and the stored picture.
  void AcquireEffect() override;
  bool PrepareDraw(DS_ABRender& renderer, ParticleGeomArray& mesh) override;

  MediaParamT<int> textA;
  MediaParamT<int> textB;
  MediaParamT<qxi_string> text;
  MediaParamT<FontData> font;
  SmartCOLORREF textColour;
  MediaParamT<unsigned int> textExtra;
  ComRef<IDirect3DTexture9> textTexture;
  ComRef<IDirect3DTexture9> secondTexture;
  TextImageKey imageKey = TextImageKey::Fresh();
};

// Text whose picture runs through its sprite: the scroll offset grows by the frame step /
// `speed` along its direction (0 V up, 1 V down, 2 H up, 3 H down), and the effect's
// "ScrollText" reads the picture shifted by it. The picture repeats width / repeat
// divisor times across (height / divisor down); a divisor of 0 shows it once, a speed of 0
// keeps it still. While the timeline is off the offsets are 0.
class DS_ScrollingTextConstructor : public DS_StaticTextConstructor {
 public:
  static constexpr int kVersion = 2;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void UpdateParticle(SpriteParticle& sprite) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_ScrollingTextConstructor(*this); }
  bool PrepareDraw(DS_ABRender& renderer, ParticleGeomArray& mesh) override;

  MediaParamT<unsigned int> speed;
  MediaParamT<int> direction;
  float repeatV = 0;
  float repeatH = 0;
  float shiftH = 0;
  float shiftV = 0;
  float offsetH = 0.33333334f;
  float offsetV = 0;
};

// Still text that shows the hand cursor under the mouse and, clicked, shows its target
// slide; only while its timeline is not off.
class DS_TextLinkConstructor : public DS_StaticTextConstructor {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  int OnMouseOver(int x, int y) override;
  void OnClick(int x, int y) override;
  // The client point mapped into the scene lies in the box around the centre, edges
  // included; an odd size halves down.
  bool HitTest(float x, float y) override;
  DS_BaseSpriteProp* Clone() const override { return new DS_TextLinkConstructor(*this); }

  // A zero-based slide index.
  MediaParamT<unsigned int> targetSlide;
};
