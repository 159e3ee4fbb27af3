#pragma once
#include <d3d9.h>

#include <cstdint>

#include "core/links/image_file_link.h"
#include "core/params/colour_params.h"
#include "objects/sprites/legacy_images.h"
#include "objects/sprites/view_obj_ctrl.h"

struct SpriteParticle;

// The persistent base of every sprite object: a population of `count` textured sprites
// inside the view rectangle, and what they share (size, transparency, colour, blend, pulse
// and size ranges, the picture with its strip frames, flips, speed).
//
// The run-time sprite mesh owns the sprites; this object says where each goes through its
// hooks: InitParticle places a new or recycled sprite, UpdateParticle moves one for the
// frame. Before any sprite moves, the mesh runs StepClocks once: the frame clock (strip
// frames, pulses and most motion) and the animation clock (the picture's own frames,
// sways), which restarts when time goes back and runs at `speed`.
//
// Unlike other blocks, its stored block holds the parent block before its own fields.
class DS_BaseSpriteProp : public DS_ViewObjCtrl {
 public:
  // The block version Save writes.
  static constexpr int kVersion = 7;

  DS_BaseSpriteProp();
  DS_BaseSpriteProp(const DS_BaseSpriteProp&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  // The picture, its texture mode, 0 and the width of one strip frame.
  PreviewImage& GetPreviewImage(PreviewImage& record, bool play) override;
  // The picture with the colour.
  void CollectImageLinks(std::vector<ImageLinkRecord>& links) override;

  // A test of a value by the object's own rule: here whether it is above 10.
  virtual bool TestValue(const int* value) const;
  virtual void InitParticle(SpriteParticle& sprite) {}
  virtual void UpdateParticle(SpriteParticle& sprite) {}
  // The strip frame after `index`.
  virtual unsigned NextFrame(unsigned index);
  // How many sprites are drawn.
  virtual int GetParticleCount() const;
  // The colour a sprite's vertices get: here `argb` with its alpha weighed by the current
  // timeline's value.
  virtual D3DCOLOR ScaleAlpha(D3DCOLOR argb) const { return WeighAlpha(argb); }
  virtual DS_BaseSpriteProp* Clone() const = 0;

  // One step of both clocks to absolute time t.
  void StepClocks(float t);
  // Files pictures stored the oldest way with the current document (see LegacySpriteImages).
  void ConvertLegacyImages() { legacyImages.Convert(image, secondImage); }

  // The number of strip frames; a stored 0 counts as 1.
  uint32_t StripFrames() const { return frameCount == 0 ? 1 : frameCount; }
  // The sprite alpha byte, 255 - 2.55 x the transparency percentage.
  uint8_t AlphaByte() const { return transparency.ScaledValue(); }
  // The sprites' colour (ARGB) at pulse factor f: alpha = the alpha byte x f.
  D3DCOLOR SpriteColour(float f) const;
  float AnimStep() const { return speed.step; }
  float AnimTime() const { return speed.clockTime; }
  float LastAnimInput() const { return speed.lastTime; }

  // `argb` with its alpha x the current timeline's value, truncated; the colour kept.
  D3DCOLOR WeighAlpha(D3DCOLOR argb) const;
  // The same only in timing mode 1, where the timeline sets the opacity.
  D3DCOLOR WeighAlphaInOpacityMode(D3DCOLOR argb) const {
    return timing.applyMode.Value() == 1 ? WeighAlpha(argb) : argb;
  }

  MediaParamT<unsigned int> count{1};
  // The longer side of a sprite at scale 1, in pixels.
  MediaParamT<unsigned int> size;
  UINTSclaleTo<unsigned char> transparency{-2.55f, 255.0f, 0};
  // 0 alpha blending, 1 additive.
  MediaParamT<int> blendMode;
  SmartCOLORREF colour;
  float pulseRate = 0;
  float pulseMin = 0;
  float pulseMax = 1.0f;
  float scaleMin = 1.0f;
  float scaleMax = 1.0f;
  DS_ImageFileLink image;
  DS_ImageFileLink secondImage;
  // Kept and stored; nothing in the player reads them.
  uint32_t secondFrameCount = 1;
  float secondFrameRate = 0;
  // Frames side by side in a strip across `image`, and strip frames per second of the
  // frame clock.
  uint32_t frameCount = 1;
  float frameRate = 0;
  bool stripAnimation = false;
  // 1: the picture is a module's resource; 2: the document's texture set, whose textures
  // may be padded; otherwise the picture as the document resolves it.
  int textureMode = 0;
  MediaParamT<int> flipVertical;
  MediaParamT<int> flipHorizontal;
  // Non-zero: vertices are built only when the picture's frame changes.
  MediaParamT<int> staticFrames;
  LegacySpriteImages legacyImages;
  // The animation clock's rate (percent) and, in its clock fields, the clock itself.
  MediaSpeedParam speed;
  // Cleared by the mesh every frame; members raise it when a sprite jumps.
  uint8_t particleEventFlag = 0;
};
