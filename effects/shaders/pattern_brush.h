#pragma once
#include <vector>

#include "core/links/image_file_link.h"
#include "effects/base/fx_constructor.h"
#include "player/textures/frame_cursor.h"

// Fills the screen with a stored, possibly animated image: tiled, scaled, rotated, mirrored
// and shifted, and mixed with the background by the timeline value.
class DS_PatternBrush : public DS_FX_Constructor {
 public:
  static constexpr int kVersion = 1;

  DS_PatternBrush();
  DS_PatternBrush(const DS_PatternBrush&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // The base's, then the pattern's frames, their delays and the image size; frame 0.
  void AcquireEffect(const ComRef<IDirect3DTexture9>& mask) override;
  // The base's clock, then one frame on once the current frame's delay has passed.
  void AdvanceTime(float time) override;
  // "mix_color" always; the pattern and its transform, and the draw, only with an image.
  void ApplyParameters(DS_ABRender& renderer) override;
  DS_FX_Constructor* Clone() const override { return new DS_PatternBrush(*this); }

  uint32_t FrameIndex() const { return frame.index; }

  DS_ImageFileLink patternLink;
  MediaParamT<int> flipY{0};
  MediaParamT<int> flipX{0};
  MediaParamT<uint32_t> angle{0};  // degrees
  UINTSclaleTo<float> patternScale{0.01f, 0.0f, 100};
  UINTSclaleTo<float> offsetX{-0.01f, 0.0f, 0};
  UINTSclaleTo<float> offsetY{0.01f, 0.0f, 0};

 private:
  std::vector<ComRef<IDirect3DTexture9>> textures;
  std::vector<float> delays;
  uint32_t imageWidth = 0;
  uint32_t imageHeight = 0;  // 0: no image, nothing drawn
  float sx = 0.0f;
  float sy = 0.0f;
  FrameCursor frame;
};

// The pattern brush under a tag of its own, with no fields of its own.
class DS_PatternBrushC : public DS_PatternBrush {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  DS_FX_Constructor* Clone() const override { return new DS_PatternBrushC(*this); }
};
