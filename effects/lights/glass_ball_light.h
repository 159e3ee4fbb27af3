#pragma once
#include <utility>

#include "core/params/scaled_param.h"
#include "effects/lights/glass_ball_maps.h"
#include "player/render/com_ref.h"
#include "player/slides/light.h"

// A slide renderer that shows the slide as if seen through a glass ball: the slide's
// picture is drawn onto a square in front of the light's own perspective camera, bent by a
// hemisphere bump map, with overlay images, a still, scrolling or swinging background and a
// circular mask over it. In frame mode 1 the background is an image and black bars frame
// the ball's square; otherwise it is a colour gradient.
//
// The motion phase and the time of the last advance are shared by every glass ball, so
// balls on consecutive slides swing on together.
class DS_GlassBallLight : public DS_2D_Light {
 public:
  static constexpr int kVersion = 2;

  DS_GlassBallLight() = default;
  ~DS_GlassBallLight() override;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  void RestoreDeviceObjects() override;
  void SetRenderStates() override;
  void Render() override;
  void Advance(float time) override;
  void SetViewRect(const QuadCorners& corners) override;
  void Activate(int viewMode) override;
  bool IsEffectActive() const override { return suspended.Value() == 0; }

  const BallCamera& Camera() const { return camera_; }
  float Swing() const { return swing_; }
  int ActivationValue() const { return activation_; }
  // The view scales, the view offsets and the texture scales of the last view laid out.
  float ViewScaleX() const { return sx_; }
  float ViewScaleY() const { return sy_; }
  float OffsetX() const { return offX_; }
  float OffsetY() const { return offY_; }
  float TextureScaleX() const { return tX_; }
  float TextureScaleY() const { return tY_; }
  const ScreenQuad& Bar(int i) const { return bars_[i]; }
  const ScreenQuad& PictureQuad(int i) const { return pictures_[i]; }
  static float MotionPhase() { return phase_; }

  DS_ImageFileLink firstOverlay{5, L"assetpak.dll"};
  DS_ImageFileLink secondOverlay{58, L"assetpak.dll"};
  DS_ImageFileLink thirdOverlay{59, L"assetpak.dll"};
  DS_ImageFileLink backgroundImage{184, L"assetpak.dll"};
  UINTSclaleTo<float> swingSpeed{0.03f, 0.0f, 33};
  MediaParamT<std::pair<int, int>> ballPosition{{0, 0}};
  MediaParamT<unsigned int> ballSize{100};
  MediaParamT<unsigned int> ballDepth{0};
  MediaParamT<int> suspended{0};  // not stored
  MediaParamT<int> showFirstOverlay{1};
  MediaParamT<int> showSecondOverlay{1};
  MediaParamT<int> showThirdOverlay{0};
  MediaParamT<int> frameMode{0};
  MediaParamT<int> backgroundMotion{3};
  MediaParamT<unsigned long> gradientTop{0};
  MediaParamT<unsigned long> gradientBottom{0};

 private:
  void UpdateCamera() { camera_ = BallCamera::For(ballSize.Value(), ballDepth.Value(), tY_, sx_); }
  // The target's size for the ball: the back buffer, or the view's while off-screen.
  void BallTargetSize(float* w, float* h) const;
  void SetBallTransforms(bool swing);
  void MakeTextures();
  void PlacePictures(float frac);
  void DrawSquare(IDirect3DTexture9* stage0, IDirect3DTexture9* stage1) const;

  ComRef<IDirect3DTexture9> bump_, mask_, gradient_, background_, ballBackground_;
  ComRef<IDirect3DTexture9> overlays_[3];
  ComRef<IDirect3DVertexBuffer9> square_;
  ScreenQuad bars_[4];
  ScreenQuad gradientQuad_;
  ScreenQuad pictures_[2];
  BallCamera camera_;
  float sx_ = 1.0f, sy_ = 1.0f, offX_ = 0.0f, offY_ = 0.0f, tX_ = 1.0f, tY_ = 1.0f;
  float viewWidth_ = 0.0f, viewHeight_ = 0.0f;  // Wv, Hv of the last view laid out
  D3DXMATRIX stage1Matrix_ = Identity();
  int activation_ = 2;
  float swing_ = 0.0f;

  static D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }

  static float phase_;
  static float lastTime_;
  static bool timed_;
};
