/*
 * Colour lists and colour sources for particles, with their record formats. ColorAtIndex clamps a
 * position into a list. ColorSource picks the list or a gradient by mode. Its loader writes the
 * values directly, then notifies each parameter once.
 */
#include "core/params/colour_records.h"

#include <cmath>

#include "core/params/param_archive.h"

namespace {

// A counted colour list, straight into `colours` unless the stream ends on the way.
void ReadColours(DS_IOF_Archive& archive, std::vector<unsigned long>& colours) {
  std::vector<unsigned long> read;
  ReadDwordVector(archive, read);
  // The colours are assigned only after a complete read, so a stream that ends early leaves the
  // previous colours rather than a partial list.
  if (!archive->Ended()) colours = std::move(read);
}

}  // namespace

unsigned long ColorAtIndex(const std::vector<unsigned long>& colours, float index) {
  if (colours.empty()) return kWhite;
  const float last = static_cast<float>(colours.size() - 1);
  // NaN and negative indices also fail index > 0 and take the first entry.
  if (!(index > 0.0f)) return colours.front();
  if (index >= last) return colours.back();
  return colours[static_cast<size_t>(index)];
}

ColorListParams::ColorListParams() {
  colours.Append(kWhite);
  colours.Append(0x000000);
}

void ColorListParams::Load(DS_IOF_Archive& archive) {
  long version = kVersion;
  archive->ReadLong(version);
  ReadColours(archive, colours.Value());
  ReadLongValue(archive, mode.Value());
  ReadLongValue(archive, positionSource.Value());
  LoadParam(archive, transparency);
}

void ColorListParams::Save(DS_IOF_Archive& archive) const {
  archive->WriteLong(kVersion);
  colours.Save(archive);
  archive->WriteLong(mode.Value());
  archive->WriteLong(positionSource.Value());
  SaveParam(archive, transparency);
}

ColorSource::ColorSource() : colours({0, {kWhite}}) {}

unsigned long ColorSource::GetColor(float t) const {
  if (mode.Value() == 1) return gradient.GetColor(t);
  const std::vector<unsigned long>& list = colours.Value().second;
  // Example: three colours and t 0.8 give floor(2.1) = 2, the last entry. With an empty list the
  // count minus 1 is -1, and ColorAtIndex answers white.
  return ColorAtIndex(list, std::floor(t * (static_cast<float>(list.size()) - 1.0f) + 0.5f));
}

void ColorSource::Load(DS_IOF_Archive& archive) {
  long version = kVersion;
  archive->ReadLong(version);
  ReadLongValue(archive, mode.Value());
  ReadColours(archive, colours.Value().second);
  // The second version goes into the same variable and is also ignored; it sits between the
  // colours and the gradient's stops in the record.
  archive->ReadLong(version);
  gradient.LoadStops(archive);
  mode.NotifyChanged(nullptr);
  colours.NotifyChanged(nullptr);
  gradient.NotifyChanged(nullptr);
}

void ColorSource::Save(DS_IOF_Archive& archive) const {
  archive->WriteLong(kVersion);
  archive->WriteLong(mode.Value());
  WriteCountedVector(archive, colours.Value().second);
  archive->WriteLong(kVersion);
  gradient.SaveStops(archive);
}
