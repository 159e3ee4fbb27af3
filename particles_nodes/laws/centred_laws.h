#pragma once
#include "core/params/scaled_param.h"
#include "particles_nodes/laws/kinematic_laws.h"
#include "particles_nodes/params/motion_blocks.h"

// Laws that move particles about a centre: the centre of a shape (the one given to
// InitParticle, or for the tunnel the one given to SetCentre) plus the centre offset.
// Without a shape the offset alone is the centre.
class QXI_PtclSysMLaw_Centred : public QXI_PtclSys_MotionLaw {
 public:
  QXI_PtclSysMLaw_Centred();
  bool Save(DS_IOF_Archive& archive) override;
  bool SetCentre(const LawShape* shape) override;
  const LawShape* GetCentre() const override { return centre_; }
  // Speed, centre offset, then the base block.
  void Load(DS_IOF_Archive& archive, int version);

  GraphSpreadParam speed;  // default 100
  D3DXVECTOR3 centreOffset{0, 0, 0};

 protected:
  // The centre offset plus the centre of `shape` when it holds one.
  D3DXVECTOR3 CentreOf(const LawShape* shape) const;

 private:
  const LawShape* centre_ = nullptr;
};

// Sends the particle straight away from the centre, towards it, or either way at random.
class QXI_PtclSysMLaw_Radial : public QXI_PtclSysMLaw_Centred {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  // A particle on the centre takes the shape's random direction, or without a shape x
  // turned by one random angle.
  void InitParticle(PtclSysParticle& particle, const LawShape* shape) override;
  // From version 2 the direction setting; from version 3 the centred block, before it the
  // old kinematic-based layout, whose speed is kept and whose centre offset stays 0.
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamT<int> directionSetting;  // 0 outwards, 1 inwards, 2 random per particle
};

// Attaches a spiral transform about the shape's centre, the spiral's position and the offset.
class QXI_PtclSysMLaw_Spiral : public QXI_PtclSysMLaw_Centred {
 public:
  bool Save(DS_IOF_Archive& archive) override;
  void InitParticle(PtclSysParticle& particle, const LawShape* shape) override;
  // The spiral block, then from version 2 the centred block; before it one discarded
  // block head.
  void Load(DS_IOF_Archive& archive, int version);

  SpiralMotionParams spiral;
};

// Turns particles about the centre while they sink into (or rise out of) the screen, drawn
// in perspective through their displacement and size. The depth follows the life fraction
// held to 0..1.
class QXI_PtclSysMLCentred_Tunel : public QXI_PtclSysMLaw_Centred {
 public:
  class Transform : public QXI_PtclTransform {
   public:
    Transform(const QXI_PtclSysMLCentred_Tunel* law, float sign) : law_(law), sign_(sign) {}
    bool Apply(float dt, PtclSysParticle& particle) override;

   private:
    const QXI_PtclSysMLCentred_Tunel* law_;
    float sign_;
  };

  QXI_PtclSysMLCentred_Tunel();
  bool Save(DS_IOF_Archive& archive) override;
  void InitParticle(PtclSysParticle& particle, const LawShape* shape) override;
  bool NeedsTransform() const override { return true; }
  void Load(DS_IOF_Archive& archive, int version);

  UINTSclaleTo<float> depth{1.0f, 0.0f, 0};
  MediaParamT<int> turning;         // 0 positive, 1 negative, else the particle's sign
  MediaParamT<int> depthDirection;  // 0 deeper with the life, 1 coming out
  UINTSclaleTo<float> focal{0.1f, 1.0f, 100};
};
