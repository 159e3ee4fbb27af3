/*
 * Builds project byte streams in the stored layout with an ArchiveWriter and reads them back in
 * memory, for the loader, reading and audio tests. ProjectBytes writes the signature, the format
 * version and the show block, then each slide through SlideBlock and each track through
 * TrackBlock, and finally hands the writer to a manager callback. ObjectHeavyProject and
 * RecordHeavyProject write the same layout by hand so that one part can be scaled up.
 * ReadProjectFromMemory reads that layout back in the same order, and WavTone, CaptureFile and
 * LoudSamples serve the audio tests.
 */
#include "project_fixture.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "core/archive/resource_buffer.h"
#include "core/timing/timelines.h"
#include "player/document/project_loader.h"
#include "slide_probe.h"
#include "support/writing_stream.h"

ArchiveWriter& SlideBlock(ArchiveWriter& w, const SlideSpec& slide) {
  // Fields go in the order the reader takes them: the hold flag, then the in, out and hold times,
  // a zero long, then the name.
  w.Block(L"DS_SlideContainer", 6).Long(slide.holdFlag).Float(slide.in).Float(slide.out).Float(slide.hold);
  w.Long(0).WString(slide.name);
  w.Block(L"DS_2D_Light", 1);
  // The object count comes before the objects, and each object is the saved bytes of a SlideProbe
  // with the listed id.
  w.Int(static_cast<int32_t>(slide.probes.size()));
  for (int id : slide.probes) {
    SlideProbe probe(id);
    w.Bytes(SavedBytes(probe));
  }
  // A zero int after the objects closes the slide, and the hand-written slides in
  // ObjectHeavyProject and RecordHeavyProject end the same way.
  return w.Int(0);
}

ArchiveWriter& TrackBlock(ArchiveWriter& w, const TrackSpec& track) {
  return w.Block(L"DS_AudioFile", 2)
      .WString(track.name)
      .NamedBuffer(track.path, track.bytes)
      .UInt(track.volume);
}

ArchiveWriter& EmptyManagerBlock(ArchiveWriter& w) {
  return w.Block(L"DS_DocResManager", 4).Int(0).Int(0).Int(0).Int(0).Int(0);
}

std::vector<uint8_t> ProjectBytes(const std::vector<SlideSpec>& slides, const std::vector<TrackSpec>& tracks,
                                  const std::wstring& signature,
                                  const std::function<void(ArchiveWriter&)>& manager) {
  ArchiveWriter w;
  // The signature goes first and 5 is the format version after it; with no slides or tracks, the
  // counts below are simply zero.
  w.WString(signature).Int(5);
  w.Block(L"DS_SlideShow_Light", 2).Int(static_cast<int32_t>(slides.size()));
  for (const SlideSpec& slide : slides) SlideBlock(w, slide);
  w.Int(static_cast<int32_t>(tracks.size()));
  for (const TrackSpec& track : tracks) TrackBlock(w, track);
  w.Long(1);
  // The callback writes whatever follows; the default writes the empty manager, and tests pass
  // their own callback to fill its tables.
  manager(w);
  return w.bytes();
}

namespace {

// An object whose timeline carries many stored values.
std::vector<uint8_t> RichObject(int id) {
  SlideProbe probe(id);
  probe.name = L"object " + std::to_wstring(id);
  probe.timing.Set(kTimingManual);
  // The cast relies on the Set call just above having made a manual timeline current.
  auto* timeline = static_cast<QXI_ManualTimeLine*>(probe.timing.Current());
  timeline->loopLength.Set(3000);
  // Eight intervals start at 0, 10 and so on up to 70; for k = 2 the inserted tuple is {20, 25,
  // 21, 24}.
  for (int k = 0; k < 8; ++k) {
    const float start = 10.0f * k;
    timeline->intervals.insert({start, start + 5, start + 1, start + 4});
  }
  return SavedBytes(probe);
}

ArchiveWriter& ShowHead(ArchiveWriter& w, int slides) {
  return w.WString(L"KTR v 5.0.0").Int(5).Block(L"DS_SlideShow_Light", 2).Int(slides);
}

ArchiveWriter& SlideHead(ArchiveWriter& w, int objects) {
  w.Block(L"DS_SlideContainer", 6).Long(0).Float(1).Float(1).Float(10).Long(0).WString(L"slide");
  return w.Block(L"DS_2D_Light", 1).Int(objects);
}

}  // namespace

std::vector<uint8_t> ObjectHeavyProject(int objects) {
  constexpr int kPerSlide = 100;
  // This rounds up, so 250 objects give 3 slides of 100, 100 and 50, and zero objects give no
  // slides at all.
  const int slides = (objects + kPerSlide - 1) / kPerSlide;
  ArchiveWriter w;
  ShowHead(w, slides);
  for (int s = 0, id = 0; s < slides; ++s) {
    // The last slide takes only the objects that are left.
    const int here = std::min(kPerSlide, objects - id);
    SlideHead(w, here);
    for (int o = 0; o < here; ++o) w.Bytes(RichObject(id++));
    w.Int(0);
  }
  // No tracks, then the same long that ProjectBytes writes before the manager.
  w.Int(0).Long(1);
  return EmptyManagerBlock(w).bytes();
}

std::vector<uint8_t> RecordHeavyProject(int records, uint32_t recordBytes) {
  ArchiveWriter w;
  ShowHead(w, 1);
  // An empty slide, closed with its trailing zero.
  SlideHead(w, 0).Int(0);
  w.Int(0).Long(1);
  // The first two tables are empty and the third holds the records; the two zeros at the end empty
  // the remaining tables, which makes five counts as in EmptyManagerBlock.
  w.Block(L"DS_DocResManager", 4).Int(0).Int(0).Int(records);
  // Every record stores this same 0x5A-filled buffer.
  const std::vector<uint8_t> bytes(recordBytes, 0x5A);
  for (int r = 0; r < records; ++r)
    w.WString(L"clip" + std::to_wstring(r) + L".wav")
        .Int64(r)
        .Int(1)
        .StoredResource(0, L"", L"clip.wav", bytes);
  return w.Int(0).Int(0).bytes();
}

std::unique_ptr<DS_SlideShow_Light> ReadProjectFromMemory(const std::vector<uint8_t>& bytes, bool inPlace) {
  ResourceBuffer buffer;
  // With inPlace the block is pinned, so stored records can refer into bytes rather than copies of
  // it.
  buffer.SetMemory(bytes.data(), bytes.size(), inPlace ? ResourceBuffer::PinnedBlock(bytes.data()) : nullptr);
  DS_IOF_Archive archive(std::make_unique<ResourceStream>(&buffer));
  qxi_string signature;
  // The signature and version are read only to move past them; neither is checked here.
  archive->ReadWString(signature);
  int version = 0;
  archive->ReadInt(version);
  std::unique_ptr<DS_SlideShow_Light> show = ReadSlideShow(archive);
  show->resources = ReadDocResManager(archive);
  return show;
}

std::vector<uint8_t> WavTone(float seconds, float hertz) {
  const uint32_t rate = 22050;
  // The sample count is truncated: 0.01 s gives 220 samples, 440 data bytes and a RIFF size of
  // 476.
  const uint32_t samples = static_cast<uint32_t>(seconds * rate);
  ArchiveWriter w;
  w.Raw("RIFF", 4).UInt(36 + samples * 2).Raw("WAVE", 4);
  // PCM format 1, one channel, a byte rate of twice the sample rate, a block of 2 bytes and 16
  // bits per sample.
  w.Raw("fmt ", 4).UInt(16).Short(1).Short(1).UInt(rate).UInt(rate * 2).Short(2).Short(16);
  w.Raw("data", 4).UInt(samples * 2);
  for (uint32_t i = 0; i < samples; ++i)
    w.Short(static_cast<int16_t>(12000 * std::sin(6.2831853 * hertz * i / rate)));
  return w.bytes();
}

std::wstring CaptureFile() {
  wchar_t unixPath[MAX_PATH] = {};
  // Returns empty when the variable is unset or empty.
  if (!GetEnvironmentVariableW(L"SP_AUDIO_CAPTURE", unixPath, MAX_PATH)) return L"";
  // The Unix path becomes a Windows one by prefixing drive Z: and turning each slash into a
  // backslash.
  std::wstring path = L"Z:" + std::wstring(unixPath);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

int LoudSamples(const std::vector<uint8_t>& captured) {
  int loud = 0;
  for (size_t i = 0; i + 1 < captured.size(); i += 2) {
    // Samples are little-endian byte pairs; a trailing odd byte is ignored, and empty input counts
    // 0.
    const int16_t sample = static_cast<int16_t>(captured[i] | (captured[i + 1] << 8));
    if (sample > 1000 || sample < -1000) ++loud;
  }
  return loud;
}
