#pragma once
#include <d3dx9.h>

#include "core/links/file_link.h"
#include "core/links/image_file_link.h"
#include "core/params/scaled_param.h"
#include "player/render/colour_rect.h"
#include "player/render/com_ref.h"

class DS_ABRender;

// The flame light's heat haze: the slide's picture drawn again over the whole scene through
// a scrolling bump map. Its clock lives in its speed parameter and starts at 0.
class BumpDistortLayer {
 public:
  BumpDistortLayer();

  // Makes the quad, then takes the bump texture and the compiled effect from the document;
  // false when no effect was obtained.
  bool Restore();
  // Spans the quad over a width x height scene.
  void Fit(float width, float height);
  // Steps the clock (at most 0.2 s, none backwards, times the speed) and sets "stenght",
  // "Offset" and "bump_scale"; nothing without an effect.
  void Advance(float time);
  // Every pass of "BumpmapDistortLow2" over the quad, reading `picture`.
  void Draw(DS_ABRender& renderer, IDirect3DTexture9* picture);

  ColourRect quad;  // position-texture, its frame the layer's world matrix
  DS_ImageFileLink bumpImage{62, L"assetpak.dll"};
  DS_HLSLEffectFile effectLink{63, L"assetpak.dll"};
  MediaSpeedParam speed;
  UINTSclaleTo<float> strength{0.002f, 0.0f, 25};
  UINTSclaleTo<float> bumpScale{-0.009f, 1.0f, 88};
  float aspect = 1.0f;  // scene height / width once fitted
  ComRef<ID3DXEffect> effect;
  ComRef<IDirect3DTexture9> bumpTexture;
};
