#pragma once
#include <d3dx9.h>

#include <vector>

#include "core/links/file_link.h"
#include "core/params/area_params.h"
#include "core/params/scaled_param.h"
#include "effects/base/image_key.h"
#include "player/render/com_ref.h"
#include "player/render/grid_mesh.h"
#include "player/scene/object_data.h"

class DS_ABRender;

// a / b, or 0 where b is 0: a scene or a scale of size 0 gives no infinity to a shader.
float RatioOrZero(float a, float b);

// Writes an image link's key, recording the link in the document's image tables so that
// the project saves the image with it.
void SaveImageLink(DS_IOF_Archive& archive, const DS_FileLink3& link);
// The first frame of the link's image; none when the document has no image for it.
ComRef<IDirect3DTexture9> FirstImageFrame(const DS_FileLink3& link);
// A COLORREF's channel `shift` (0 red, 8 green, 16 blue) in 0..1.
float ColourChannel(unsigned long colour, int shift);

// The persistent full-screen effect: a compiled effect named by a link, a clock scaled by
// its speed, an optional mask image, a quad on the scene and a wave phase. Its run-time
// object is a DS_BrushObj on a clone, which advances it and has it draw itself.
//
// Mask modes: 0 draws straight onto the target; 1 first takes a capture pass, so that the
// effect reads the scene drawn before it; 2 reads the layer drawn since the capture began
// (a consumer). Other values count as no mask, except that the technique is "MainFX" for
// any mode but 0.
//
// Every derived block is its own fields, then this block ("DS_FX_Constructor", version 4),
// then the scene-object block.
class DS_FX_Constructor : public DS_ABObj_Constructor {
 public:
  static constexpr int kVersion = 4;

  DS_FX_Constructor();
  DS_FX_Constructor(const DS_FX_Constructor&) = default;
  DS_FX_Constructor& operator=(const DS_FX_Constructor&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // The fields after the block head, then the parent block. Below version 4 the phase goes
  // back to 0.
  void Load(DS_IOF_Archive& archive, int version);

  // Zeroes the clock.
  void Restart() override;
  // The quad's rectangle; never the whole scene.
  bool CollectScreenRects(std::vector<FloatRect>& rects) override;
  DS_ABObj* CreateRenderObject() override;
  // Drops the mask texture and gives the mask key a fresh GUID.
  void RenewIds() override;

  // The compiled effect of the link, then the mask texture of `mask`. Effects that load
  // further textures extend it.
  virtual void AcquireEffect(const ComRef<IDirect3DTexture9>& mask);
  // Spans the mesh over the quad, texture coordinates the scene-normalised positions;
  // nothing while the mesh has no buffer.
  virtual void UpdateQuadCoords();
  const ComRef<IDirect3DTexture9>& GetMaskTexture() const { return maskTexture; }
  // Steps the clock to `time`: a step of at most 0.2 s, none backwards, times the speed.
  virtual void AdvanceTime(float time);
  // Sets the effect's parameters and draws; nothing without a compiled effect.
  virtual void ApplyParameters(DS_ABRender& renderer) = 0;
  virtual bool HasMaskMode() const { return maskMode.Value() > 0; }
  virtual bool IsMaskModeOne() const { return maskMode.Value() == 1; }
  virtual bool IsMaskModeTwo() const { return maskMode.Value() == 2; }
  // Whether the capture pass of mask mode 1 may leave the picture to the effect.
  virtual bool SkipsBackgroundCopy() const { return true; }
  void SetMaskTexture(const ComRef<IDirect3DTexture9>& mask) { maskTexture = mask; }
  virtual DS_FX_Constructor* Clone() const = 0;

  // The shared time function at the clock's time, -1..1: 2 triangle, 3 sine, 4 noise,
  // 5 double sine, anything else 0.
  float WaveValue(int mode) const;
  float EffectTime() const { return speed.clockTime; }
  // The wave of `mode` swinging between p (wave +1) and -q (wave -1).
  float WaveMix(int mode, float p, float q) const { return WaveValue(mode) * (p + q) / 2 + (p - q) / 2; }
  // The object's timeline value.
  float TimelineValue() const { return timing.Current()->GetValue(); }
  // The renderer's width / height.
  static float Aspect(const DS_ABRender& renderer);

  // A 2 x 2 grid on the mesh, spanned over the quad.
  void SpanGridOverQuad() {
    mesh.SetGrid(2, 2);
    UpdateQuadCoords();
  }

  // ---- drawing steps ------------------------------------------------------------------------
  // "Scale" (four floats), "Mask", "Background" and the technique by mask mode.
  void BindCommonParameters(DS_ABRender& renderer);
  // The technique by mask mode, "Scale" (two floats), "Mask" and "Background", then every
  // pass over the renderer's full-target quad.
  void DrawFullScreen(DS_ABRender& renderer);
  // DrawFullScreen with `background` as "Background".
  void DrawFullScreen(DS_ABRender& renderer, IDirect3DTexture9* background);
  // After BindCommonParameters: mode 0 draws the effect's own mesh with "Main", any other
  // the full-target quad with "MainFX".
  void DrawByMaskMode(DS_ABRender& renderer);

  // The clock lives in the speed parameter: its step, time and last time. It starts at 0.
  MediaSpeedParam speed;
  MediaParamT<int> maskMode{0};
  DS_HLSLEffectFile effectLink;
  UINTSclaleTo<float> scale{0.02f, 0.0f, 50};
  MediaQuad quad;
  MediaParamTB<int> reserved{0};
  // A percentage of a whole turn; the scaled value is radians.
  UINTSclaleTo<float> phase{0.06283186f, 0.0f, 0};
  StoredImageKey maskKey;
  ComRef<IDirect3DTexture9> maskTexture;
  ComRef<ID3DXEffect> effect;
  GridMesh mesh;

 protected:
  // "Mask" and "Background".
  void BindMaskAndBackground(IDirect3DTexture9* background);

 private:
  const char* Technique() const { return maskMode.Value() != 0 ? "MainFX" : "Main"; }
};
