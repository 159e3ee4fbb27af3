#pragma once
#include <d3dx9.h>

#include <vector>

#include "core/links/file_link.h"
#include "core/links/named_file_link_data.h"
#include "core/params/angle_params.h"
#include "core/params/area_params.h"
#include "core/params/safe_ptr.h"
#include "core/timing/timing.h"
#include "objects/text/text_base.h"
#include "player/render/com_ref.h"
#include "player/render/grid_mesh.h"
#include "player/textures/texture_set.h"

// How a text fades in or out: each value runs from its start to its end with the
// timeline's value.
struct TextFade {
  float Alpha(float v) const { return alpha[0] + (alpha[1] - alpha[0]) * v; }
  D3DXVECTOR2 Shift(float v) const { return shift[0] + (shift[1] - shift[0]) * v; }
  D3DXVECTOR2 Position(float v) const { return position[0] + (position[1] - position[0]) * v; }

  float alpha[2] = {1, 1};
  D3DXVECTOR2 shift[2] = {{0, 0}, {0, 0}};
  D3DXVECTOR2 position[2] = {{0, 0}, {0, 0}};
};

// The timeline a text keeps of its own: a copy of the text holds a copy of it, so that no
// copy runs or restarts another's (a timeline that cannot be copied is shared).
class OwnTimeline : public DS_SafePtr<QXI_Timing> {
 public:
  explicit OwnTimeline(QXI_Timing* timeline) : DS_SafePtr(timeline) {}
  OwnTimeline(const OwnTimeline& other);
  OwnTimeline& operator=(const OwnTimeline&) = delete;
  using DS_SafePtr::operator=;
};

// A text picture on a quad of the scene, drawn by an effect: the stored picture sets give
// the text (first), its effect picture (second) and the background (third); the letters
// are filled with the font colour or with an animated fill picture. The text slides or
// fades in and out with its own timeline (modes 1 to 8) and may cast a shadow.
//
// Passes whose pictures are missing are skipped; zero picture sizes or a zero fill scale
// give offsets and scales of 0, never a division by zero.
class QXI_2DTex : public QXI_Text {
 public:
  static constexpr int kVersion = 1;

  QXI_2DTex();
  QXI_2DTex(const QXI_2DTex&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Prepare() override;
  void Draw(DS_ABRender& renderer) override;
  void Update(float time) override;
  QXI_Text* Clone() const override { return new QXI_2DTex(*this); }

  // The fade of `mode` fading in or out, for the layout Prepare computed.
  TextFade MakeFade(int mode, bool fadingOut) const;

  DS_HLSLEffectFile effect;
  // Corners 0 and 3 are opposite corners of the text's rectangle.
  MediaQuad quad;
  // Kept and stored; nothing draws from them.
  MediaParamT<int> value1;
  SmartCOLORREF colour1;
  MediaParamT<unsigned int> value2;
  MediaParamT<int> value3;
  SmartCOLORREF colour2;
  MediaParamT<unsigned int> value4;
  MediaParamT<int> shadowOn;
  SmartCOLORREF shadowColour;
  // In texture pixels.
  MediaParamT<unsigned int> shadowDistance;
  MediaParamT<unsigned int> value5;
  MediaDirection shadowDirection;
  DS_NamedFileLink textPictures;
  // 0 fills the letters with the font colour, anything else with the fill picture.
  MediaParamT<int> fillMode;
  DS_NamedFileLink fillPictures;
  UINTSclaleTo<float> fillScale{0.01f, 0.0f, 100};
  // The factor of the time step.
  UINTSclaleTo<float> speed{0.01f, 0.0f, 100};
  SmartCOLORREF colour3;
  SmartCOLORREF colour4;
  MediaParamT<unsigned int> value7;
  MediaParamT<unsigned int> value8;
  MediaParamT<int> fadeInMode;
  MediaParamT<int> fadeOutMode;
  // Becomes the object's random timeline when it is prepared.
  OwnTimeline ownTimeline;

  // ---- run-time state, made by Prepare ---------------------------------------------------
  ComRef<ID3DXEffect> effectObject;
  GridMesh mainMesh;
  GridMesh backgroundMesh;
  std::vector<TextureSet> pictures;
  TextureSet fill;
  // The text's extent in its picture and its offset there by the placements.
  float sx0 = 0, sy0 = 0, ox = 0, oy = 0;
  TextFade fadeIn;
  TextFade fadeOut;
  float lastTime = 0, timeStep = 0, localTime = 0;

 private:
  // "wvpMatrix" for a mesh under the current scene context.
  void SetWorldViewProjection(const GridMesh& mesh) const;
  // The shadow pass, then the text pass, over the main mesh.
  void DrawText(DS_ABRender& renderer, const D3DXVECTOR2& shift) const;
};
