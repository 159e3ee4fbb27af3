/*
 * Loading, saving and HSB-to-RGB conversion for the colour parameters. SmartColorHSB is a control
 * of its own three parameters. It recomputes colour_ on each change notice and leaves them in its
 * destructor. Its loader writes the values and the colour directly, so no recomputation follows a
 * load.
 */
#include "core/params/colour_params.h"

#include <cmath>

#include "core/params/param_archive.h"

void SmartCOLORREF::Load(DS_IOF_Archive& archive) {
  ReadParamValue(archive, Value());
  LoadParam(archive, transparency);
}

void SmartCOLORREF::Save(DS_IOF_Archive& archive) const {
  SaveParam(archive, *this);
  SaveParam(archive, transparency);
}

SmartColorHSB::SmartColorHSB() {
  AttachToOwnParams();
  // Computes the colour for the default values, since no change notice has arrived yet.
  OnParamChanged(nullptr);
}

SmartColorHSB::SmartColorHSB(const SmartColorHSB& other) : SmartColorHSB() {
  // Each Set goes through this object's own parameters, whose notices recompute colour_ from the
  // values so far; the last one sees all three.
  hue.Set(other.hue.Value());
  saturation.Set(other.saturation.Value());
  brightness.Set(other.brightness.Value());
}

SmartColorHSB::~SmartColorHSB() {
  hue.RemoveControl(this);
  saturation.RemoveControl(this);
  brightness.RemoveControl(this);
}

void SmartColorHSB::AttachToOwnParams() {
  hue.AddControl(this);
  saturation.AddControl(this);
  brightness.AddControl(this);
}

void SmartColorHSB::OnParamChanged(MediaControl*) {
  const float s = static_cast<float>(saturation.Value()) * 0.01f;
  const float v = static_cast<float>(brightness.Value()) * 0.01f;
  // Zero saturation is a grey at the brightness, whatever the hue.
  if (s == 0.0f) {
    colour_ = D3DXCOLOR(v, v, v, 1.0f);
    return;
  }
  // Hues of 300 degrees and beyond, a full turn included, share the last sector, as
  // stored colours were made with.
  const float h = static_cast<float>(hue.Value()) / 60.0f;
  // Example: hue 200 gives h 3.333, sector 3 and f 0.333. With s and v both 1, that makes p 0, q
  // 0.667 and t 0.333, so the colour is (0, 0.667, 1).
  const int sector = static_cast<int>(std::floor(h));
  const float f = h - static_cast<float>(sector);
  const float p = (1.0f - s) * v;
  const float q = (1.0f - f * s) * v;
  const float t = (1.0f - (1.0f - f) * s) * v;
  const auto set = [this](float r, float g, float b) { colour_ = D3DXCOLOR(r, g, b, 1.0f); };
  switch (sector) {
    case 0:
      set(v, t, p);
      break;
    case 1:
      set(q, v, p);
      break;
    case 2:
      set(p, v, t);
      break;
    case 3:
      set(p, q, v);
      break;
    case 4:
      set(t, p, v);
      break;
    default:
      set(v, p, q);
      break;
  }
}

void SmartColorHSB::Load(DS_IOF_Archive& archive) {
  ReadParamValue(archive, hue.Value());
  ReadParamValue(archive, saturation.Value());
  ReadParamValue(archive, brightness.Value());
  ReadParamValue(archive, colour_.r);
  ReadParamValue(archive, colour_.g);
  ReadParamValue(archive, colour_.b);
  ReadParamValue(archive, colour_.a);
}

void SmartColorHSB::Save(DS_IOF_Archive& archive) const {
  SaveParam(archive, hue);
  SaveParam(archive, saturation);
  SaveParam(archive, brightness);
  WriteParamValue(archive, colour_.r);
  WriteParamValue(archive, colour_.g);
  WriteParamValue(archive, colour_.b);
  WriteParamValue(archive, colour_.a);
}
