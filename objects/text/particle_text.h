#pragma once
#include "core/params/angle_params.h"
#include "core/params/colour_params.h"
#include "particles_classic/single/single_particle.h"

// What the single-particle texts keep about their text; nothing of it reaches drawing.
struct TextObjectParams {
  MediaParamT<qxi_string> text;
  MediaParamT<qxi_string> face;
  MediaParamT<unsigned int> fontValue;
  MediaParamT<int> fontValueA;
  MediaParamT<int> fontValueB;
  SmartCOLORREF fontColour;
  MediaParamT<int> values[3];
  SmartCOLORREF colour1;
  MediaParamT<unsigned int> values2[2];
  MediaParamT<int> value3;
  SmartCOLORREF colour2;
  MediaParamT<unsigned int> value4;
};

// In block order, straight into the values; the colours as bare COLORREFs.
void ReadTextObjectParams(DS_IOF_Archive& archive, TextObjectParams& params);
void WriteTextObjectParams(DS_IOF_Archive& archive, const TextObjectParams& params);

// Still text on the quad of a single-particle object, drawn by the effect's "Main" from
// the block's texture sets: the second set's picture first, then the text (the first set)
// with an optional drop shadow. A pass whose texture set or frame is missing is skipped;
// zero texture sizes shift the shadow by 0.
class DS_StaticText : public QXI_StaticObject {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // Links the effect of the single-particle texts, then the single quad's attach.
  void Attach(QXI_ParticleSystemMech* owner) override;
  void Draw(DS_ABRender& renderer, int& pass) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_StaticText(*this); }

  // The text's shadow pass (when on) and its own pass, read at `shift`.
  void DrawTextPass(const D3DXVECTOR2& shift);

  TextObjectParams textParams;
  MediaParamT<int> shadowOn;
  SmartCOLORREF shadowColour;
  // In texture pixels.
  MediaParamT<unsigned int> shadowDistance;
  MediaDirection shadowDirection;
  SmartCOLORREF secondColour;
  SmartCOLORREF thirdColour;
  MediaParamT<unsigned int> valueE;
  MediaParamT<unsigned int> valueF;
};

// Text that slides through its quad once per timeline cycle: its texture window covers
// the quad's share of the picture along the scroll axis, and the offset runs from the
// window's edge across the whole picture (even directions toward negative offsets, odd
// ones toward positive). A frame whose timeline is off or has no cycle puts the offset
// back to its start.
class DS_ScrollingTex : public DS_StaticText {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Restart() override;
  void Attach(QXI_ParticleSystemMech* owner) override;
  void Update(float time) override;
  void Draw(DS_ABRender& renderer, int& pass) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_ScrollingTex(*this); }

  // The window for the quad and the picture, and the quad written with it.
  void FillScrollQuad();
  // The quad's positions with the window's texture coordinates.
  void WriteShape(DX_V::PCT* out) const override;
  // The offset the scroll starts from.
  void ResetOffset();

  // 0 and 1 vertical, 2 and 3 horizontal.
  MediaParamT<int> direction;
  float offset = 0;
  float scrollSpeed = 0;
  float window = 0;
  float spare = 0;
};

// Still text that jumps to a slide when clicked, while its timeline is not off.
class DS_TextLink : public DS_StaticText {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  int OnMouseOver(int x, int y) override;
  void OnClick(int x, int y) override;
  QXI_ParticleSystemCtrl* Clone() const override { return new DS_TextLink(*this); }
  // The client point, mapped into the scene, lies between the quad's first and last
  // vertices (corners 1 and 2) on each axis, edges included.
  bool Hits(float x, float y) const;

  MediaParamT<unsigned int> targetSlide;
};
