#pragma once
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

class DS_BaseSpriteProp;
class DS_ViewObjCtrl;

// One sprite of a sprite object: a quad around `position`, spanned by its two axes scaled
// by its half sizes, with texture ranges, a colour and a pulse factor. The object's hooks
// own the motion fields; the mesh owns the records and turns them into vertices.
struct SpriteParticle {
  // Texture coordinates at the quad's four edges.
  struct TexRange {
    float vMinus = 0, vPlus = 1;  // at the -V and +V edges
    float uMinus = 0, uPlus = 1;  // at the -U and +U edges
  };

  // A new sprite of `source`: a random scale in [scaleMin, scaleMax] (one rand()), the
  // half sizes of `size` for a picture of height / width `aspect`, then Respawn.
  SpriteParticle(DS_BaseSpriteProp& source, float aspect);

  // The per-sprite state to its start, pulse 1, a pulse rate of the source's with a random
  // sign (one rand()) and the source's colour.
  void Respawn(const DS_BaseSpriteProp& source);
  // The restartable state words back to 0.
  void ResetState();
  // The half sizes from the source's size, the sprite's scale and its aspect.
  void Resize(const DS_BaseSpriteProp& source);
  // The source's colour with alpha = its alpha byte x the pulse factor.
  void Recolour(const DS_BaseSpriteProp& source);
  // The pulse moves by the frame step; it bounces between the source's limits, and with
  // `reinit` a sprite that falls below the lower one is placed anew first.
  void StepPulse(DS_BaseSpriteProp& source, bool reinit);

  // `seconds` of motion at (vx, vy); a step that is not finite (a hostile speed) moves
  // nothing.
  void Move(float vx, float vy, float seconds);

  // Where the sprite lies against the view rectangle's edges: wholly past an edge, or
  // touching or crossing it.
  bool IsLeftOfView(const DS_ViewObjCtrl& view) const;
  bool IsRightOfView(const DS_ViewObjCtrl& view) const;
  bool IsBelowView(const DS_ViewObjCtrl& view) const;
  bool IsAboveView(const DS_ViewObjCtrl& view) const;
  bool CrossesTop(const DS_ViewObjCtrl& view) const;
  bool CrossesBottom(const DS_ViewObjCtrl& view) const;
  bool CrossesLeft(const DS_ViewObjCtrl& view) const;
  bool CrossesRight(const DS_ViewObjCtrl& view) const;

  // ---- motion owned by the objects --------------------------------------------------------
  float drift0 = 0, drift1 = 0;  // p0, p1: flow direction factors, -1 once reversed
  float vx = 0, vy = 0;          // velocity, pixels per second of the frame clock
  float lateral = 0;             // the flow's sideways factor in -1..1
  float phase = 0;               // sway phase of grass and flowers, radians
  float anchorX = 0;             // where a grass blade stands
  D3DXMATRIX spin;               // the turn a fog patch makes each frame

  // ---- the quad ---------------------------------------------------------------------------
  D3DXVECTOR3 position{100, 100, 0};
  float scale = 1;
  TexRange texRect;
  float halfWidth = 0, halfHeight = 0;  // a negative half width mirrors the sprite
  float aspect = 1;                     // height / width of one picture frame
  D3DXVECTOR3 axisU{1, 0, 0};
  D3DXVECTOR3 axisV{0, 1, 0};
  float pulse = 1;
  D3DCOLOR colour = 0;
  float pulseVelocity = 0;

  // ---- per-sprite state -------------------------------------------------------------------
  float timer = 0;
  float delay = 0;
  // The edge control holding the sprite (-1 none), whether it waits to come back in, when
  // its pause ends and the clock of its hold.
  int holder = -1;
  int reentry = 0;
  float releaseTime = 0;
  float holdClock = 0;
  // A frozen sprite does not move.
  int frozen = 0;
  // What the edges fade a rain drop by, its pulse being its own.
  float edgeFade = 1;
};
