#include "core/params/colour_gradient.h"

#include "core/params/param_archive.h"
#include "core/params/scaled_param.h"

namespace {

// Each of the three colour bytes from a to b by u, in single precision; a channel that
// lands outside 0..255 (stops out of order, t before the first stop) saturates.
unsigned long Blend(unsigned long a, unsigned long b, float u) {
  unsigned long packed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int from = static_cast<int>((a >> shift) & 0xFF);
    const int to = static_cast<int>((b >> shift) & 0xFF);
    const float channel = static_cast<float>(to - from) * u + static_cast<float>(from);
    packed |= static_cast<unsigned long>(SaturateToByte(channel)) << shift;
  }
  return packed;
}

}  // namespace

SmartGradientColor::SmartGradientColor()
    : MediaParamT<GradientStops>({0, {{0.0f, 0xFFFFFF}, {0.5f, 0x7F7F7F}, {1.0f, 0x000000}}}) {}

unsigned long SmartGradientColor::GetColor(float t) const {
  const auto& stops = Value().second;
  if (!(t >= 0.0f && t <= 1.0f) || stops.size() < 2) return 0;
  for (size_t i = 1; i < stops.size(); ++i) {
    const auto& a = stops[i - 1];
    const auto& b = stops[i];
    const float width = b.first - a.first;
    // A zero-width segment would divide by zero; the next one takes over.
    if (!(b.first > t) || width == 0.0f) continue;
    return Blend(a.second, b.second, (t - a.first) / width);
  }
  return stops.back().second;
}

void SmartGradientColor::LoadStops(DS_IOF_Archive& archive) {
  std::vector<std::pair<float, unsigned long>> stops;
  ReadPairVector(archive, stops);
  if (!archive->Ended()) Value().second = std::move(stops);
}

void SmartGradientColor::SaveStops(DS_IOF_Archive& archive) const {
  WriteCountedVector(archive, Value().second);
}
