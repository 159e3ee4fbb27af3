#pragma once
#include "core/params/colour_records.h"
#include "core/params/scaled_param.h"
#include "particles_nodes/params/motion_blocks.h"
#include "particles_nodes/particle.h"

// Colour, texture cell and rotation of a particle.

// Colours the particle from a colour list (channels 0..255, for the tree's drawing): by
// its own random when the list's position source is set, else by the life fraction. Mode
// 2 picks a list entry, mode 1 blends the first two entries, any other the first entry.
// An empty list gives white; a gradient of one entry gives that entry.
class PtclTr_Color : public QXI_PtclTransform {
 public:
  PtclTr_Color(const ColorListParams* colours, float r) : colours_(colours), r_(r) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const ColorListParams* colours_;
  float r_;
};

// Steps through the atlas cells at the owner's frame rate, at most one cell per call. A
// cycle that ends kills the particle unless the loop setting is 1.
class PtclTr_TexAtlasAnimation : public QXI_PtclTransform {
 public:
  PtclTr_TexAtlasAnimation(int columns, int rows, const UINTSclaleTo<float>* frameRate,
                           const MediaParamT<int>* loop)
      : columns_(columns), rows_(rows), frameRate_(frameRate), loop_(loop) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  int columns_;
  int rows_;
  const UINTSclaleTo<float>* frameRate_;
  const MediaParamT<int>* loop_;
  float timer_ = 0;
};

// The start angle and spin of the owner's spin block, aligned to the motion in mode 1,
// then turned with the parent.
class PtclTr_StandardSpin : public QXI_PtclTransform {
 public:
  // `angleRandom` in [-1, 1], `speedRandom` in [0, 1], `sign` +1 or -1.
  PtclTr_StandardSpin(const SpinParams* spin, float angleRandom, float speedRandom, float sign)
      : spin_(spin), r_(angleRandom), r2_(speedRandom), sign_(sign) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const SpinParams* spin_;
  float r_;
  float r2_;
  float accumulated_ = 0;
  float sign_;
};

// The root particle's turn: the base angle, plus a spin while the spin speed is not 0,
// backwards when `reverse` is set (any value but 0).
class PtclTr_Orientation : public QXI_PtclTransform {
 public:
  explicit PtclTr_Orientation(const OrientationParams* orientation) : orientation_(orientation) {}
  bool Apply(float dt, PtclSysParticle& particle) override;

 private:
  const OrientationParams* orientation_;
  float angle_ = 0;
};
