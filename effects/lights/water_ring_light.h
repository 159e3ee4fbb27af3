#pragma once
#include "core/params/scaled_param.h"
#include "effects/lights/ripple_surface.h"
#include "player/render/buffer_slot.h"
#include "player/render/com_ref.h"
#include "player/slides/light.h"

// A slide renderer that lays a lit, rippling water surface over the slide: drops fall at
// a steady rate and spread as rings, and the slide's picture is seen refracted through the
// surface. In water mode 1 the water goes over the picture with the objects drawn on it
// (taken from the capture after them); otherwise over the light's own picture, before the
// objects.
//
// The surface's flat grid is laid over the light's view exactly: the orthographic bounds
// set in SetViewRect map its width onto the scene's width and its rows, top to bottom,
// onto the scene's height, and the scene's letterbox offset shifts it along.
class DS_WaterRingLight : public DS_2D_Light {
 public:
  static constexpr int kVersion = 2;

  DS_WaterRingLight();
  ~DS_WaterRingLight() override;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  void RestoreDeviceObjects() override;
  void SetRenderStates() override;
  void ReleaseDeviceObjects() override;
  void Render() override;
  void ClearAndDrawQuad() override;
  void Advance(float time) override;
  void SetViewRect(const QuadCorners& corners) override;
  bool IsEffectActive() const override { return waterMode.Value() == 1; }

  const RippleSurface& Surface() const { return surface_; }
  RippleSurface& Surface() { return surface_; }
  float LastDropTime() const { return lastDrop_; }

  MediaParamT<int> waterMode{0};
  MediaParamT<unsigned int> waveHeight{0};
  MediaParamT<unsigned int> surfaceExtent{0};
  MediaParamT<unsigned int> rowDensity{0};
  MediaParamT<unsigned int> dropStrength{50};
  MediaParamT<unsigned int> damping{50};
  MediaParamT<unsigned int> refractionDepth{20};
  UINTSclaleTo<float> dropRate{1.0f / 60.0f, 0.0f, 0};  // drops per second
  UINTSclaleTo<float> shade{0.01f, 0.0f, 0};
  UINTSclaleTo<float> shininess{0.8f, 0.0f, 50};

 protected:
  // Draws the surface's strip from the bound buffers under `transform` (world x view x
  // projection): the row pairs that cover a pixel centre, a run of neighbouring pairs a
  // call. The rows of a large grid on a small target lie closer than the pixels; the pairs
  // left out would have drawn nothing. Virtual so that a test can draw the whole strip.
  virtual void DrawSurface(IDirect3DDevice9* d, const D3DXMATRIX& transform);

 private:
  // The surface values from the parameters, a new grid with its buffers, and one drop.
  void BuildSurface();
  void WriteSurfaceVertices();
  void SetMaterial() const;
  void DrawWater(IDirect3DTexture9* texture);
  static void SetLighting(bool on);

  RippleSurface surface_;
  BufferSlot<IDirect3DVertexBuffer9> vertices_;
  ComRef<IDirect3DIndexBuffer9> indices_;
  float lastDrop_ = 0.0f;
  D3DXVECTOR3 eye_{0.0f, 120.0f, 0.0f};
  D3DXMATRIX surfaceWorld_;
  D3DXMATRIX inverseWorld_;
  D3DXMATRIX ortho_;
  D3DXVECTOR3 lightDirection_{0.5f, 1.0f, -1.0f};
  D3DCOLORVALUE lightColour_{1.0f, 1.0f, 1.0f, 1.0f};
};
