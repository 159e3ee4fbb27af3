#pragma once
#include <d3dx9.h>

#include "core/params/colour_params.h"
#include "core/params/controls.h"
#include "core/params/media_param_t.h"
#include "player/render/com_ref.h"
#include "player/render/losable_obj.h"

class DS_ABRender;

// Base of the effects that draw into their own render targets first.
class QXI_PrerenderEffect : public QXI_LosableObj {};

// A Gaussian blur over two render targets, A and B, some percent smaller than the screen.
// The owner draws what is to be blurred between BeginCapture and Blur; the result is in A.
// Without an effect the blur does nothing but keep the targets and views balanced.
class QXI_BlurEffect : public QXI_PrerenderEffect {
 public:
  QXI_BlurEffect() = default;
  QXI_BlurEffect(const QXI_BlurEffect& other);
  QXI_BlurEffect& operator=(const QXI_BlurEffect&) = delete;

  void ReleaseDeviceObjects() override;
  void RestoreDeviceObjects() override { CreateTextures(); }

  // Makes A and B again at the blur size; nothing while that size is 0.
  void CreateTextures();
  // Draws into A, cleared, with the view pushed at the blur size. False, with nothing
  // changed, while there is no A: the owner then draws nothing to blur.
  bool BeginCapture(DS_ABRender& renderer);
  // "GaussianBlurVFirst" A to B and "GaussianBlurH" B to A, then `rounds` more V and H
  // pairs; puts the target back and pops the view that BeginCapture pushed.
  void Blur(DS_ABRender& renderer, int rounds);

  // The owner's blur effect; one reference held.
  void SetEffect(ID3DXEffect* effect) { effect_ = ComRef<ID3DXEffect>::Share(effect); }
  ID3DXEffect* Effect() const { return effect_.Get(); }
  IDirect3DTexture9* TextureA() const { return textureA_.Get(); }
  IDirect3DTexture9* TextureB() const { return textureB_.Get(); }
  UINT BlurWidth() const { return blurWidth_; }
  UINT BlurHeight() const { return blurHeight_; }

  // How much smaller than the screen the blur targets are, in percent (at most 80).
  MediaParamT<int> reduction;
  UINT screenWidth = 0;
  UINT screenHeight = 0;

 protected:
  // The blur size from the screen size: 20 % to 100 % of it, never 0 on either side.
  void UpdateSize();
  // The reduction's change: the targets follow it.
  void OnReductionChanged();
  // One pass: `technique` draws `source` over the image quad into `destination`, cleared.
  void Pass(DS_ABRender& renderer, IDirect3DTexture9* destination, IDirect3DTexture9* source,
            const char* technique);

  ComRef<IDirect3DSurface9> savedTarget_;
  ComRef<IDirect3DSurface9> savedDepth_;

 private:
  UINT blurWidth_ = 0;
  UINT blurHeight_ = 0;
  ComRef<ID3DXEffect> effect_;
  ComRef<IDirect3DTexture9> textureA_;
  ComRef<IDirect3DTexture9> textureB_;
  bool capturing_ = false;
};

// Hands a blurred picture to an effect's glow techniques: `blurred` under `textureName`,
// "GlowColor" from the COLORREF `colourRef` (red in the low byte) as three fractions, and
// "GlowBrightness". The classic glows and the node options name the picture differently,
// so the caller gives the name.
void SetGlowParameters(ID3DXEffect* effect, const char* textureName, IDirect3DTexture9* blurred,
                       unsigned long colourRef, float brightness);

// A blur whose screen size follows the current scene context's picture.
class QXI_BlurSurface : public QXI_BlurEffect {
 public:
  QXI_BlurSurface();
  QXI_BlurSurface(const QXI_BlurSurface& other);

  void RestoreDeviceObjects() override;
  void OnScreenSizeChanged() override;

  // The blur size from the screen size (see QXI_BlurEffect).
  void UpdateSize() { QXI_BlurEffect::UpdateSize(); }

 private:
  SmartCalbackCtrl<QXI_BlurSurface> sizeControl_{&QXI_BlurSurface::OnReductionChanged};
};

// A glow inside an object's shape: the shape is drawn into a scene-sized mask, blurred, and
// the blur is drawn in the glow colour wherever the mask is.
class QXI_InnerGlowEffect : public QXI_BlurEffect {
 public:
  QXI_InnerGlowEffect();
  QXI_InnerGlowEffect(const QXI_InnerGlowEffect& other);

  void ReleaseDeviceObjects() override;
  void RestoreDeviceObjects() override { CreateTextures(); }
  void OnScreenSizeChanged() override { CreateTextures(); }

  // The blur targets at the current picture's size, and the mask at the scene size.
  void CreateTextures();
  // Draws the object's shape into the mask, cleared, with the view pushed at the scene size.
  // False, with nothing changed, while there is no mask.
  bool BeginMask(DS_ABRender& renderer);
  // Ends the mask, copies it into A ("InnerGlowFirstStep") and blurs it three rounds.
  void FirstStep(DS_ABRender& renderer);
  // Draws the blurred glow in the glow colour inside the mask ("MaskedNormalEffect").
  void Compose(DS_ABRender& renderer);

  IDirect3DTexture9* Mask() const { return mask_.Get(); }

  SmartCOLORREF glowColour;

 private:
  ComRef<IDirect3DTexture9> mask_;
  bool masking_ = false;
  SmartCalbackCtrl<QXI_InnerGlowEffect> sizeControl_{&QXI_InnerGlowEffect::OnReductionChanged};
};
