/*
 * Turns a sound object's stored volume and balance into the levels that DirectShow and sound
 * buffers accept, and runs the run-time sound. DS_Sound opens its controller at once unless it
 * opens when needed. In that case it may be opened ahead on the sound opener's thread, and it is
 * finished when it is first enabled or when its timeline turns on. Load turns the timing mode and
 * random offsets of records before version 3 into a timeline.
 */
#include "player/audio/sound_ctrl.h"

#include <algorithm>
#include <cmath>

#include "core/links/image_file_link.h"
#include "core/params/param_archive.h"
#include "core/timing/timelines.h"
#include "core/timing/timing.h"
#include "player/audio/music_playlist.h"

namespace {

// NaN fails the first test and gives `low`; values between the bounds are truncated toward zero by
// the cast.
long Clamp(double value, long low, long high) {
  if (!(value > low)) return low;
  if (value > high) return high;
  return static_cast<long>(value);
}

}  // namespace

bool DS_Sound_Ctrl::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"DS_Sound_Ctrl", kVersion);
  archive->WriteUInt(static_cast<unsigned int>(volume.Value()));
  archive->WriteUInt(static_cast<unsigned int>(balance.Value()));
  return DS_ABObj_Constructor::Save(archive);
}

void DS_Sound_Ctrl::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, volume);
  LoadParam(archive, balance);
  int mode = 0, offLow = 0, offHigh = 0;
  if (version < 3) {
    archive->ReadInt(mode);
    archive->ReadInt(offLow);
    archive->ReadInt(offHigh);
  }
  DS_ABObj_Constructor::Load(archive, archive.ReadParentVersion());
  if (version >= 3) return;
  // Stored straight into the kind, as the legacy timing is converted.
  timing.Value() = mode >= 0 && mode <= 3 ? mode : kTimingContinuous;
  if (mode == kTimingContinuous) {
    timing.SetTimeline(DS_SafePtr<QXI_Timing>(new QXI_ContinuesTimeLine));
  } else if (mode == kTimingRandom) {
    auto* random = new QXI_RandomTimeLine;
    // Seconds to hundredths; a negative time wraps as the unsigned range it is stored in.
    random->ranges.first.low.Set(static_cast<unsigned int>(offLow) * 100u);
    random->ranges.first.high.Set(static_cast<unsigned int>(offHigh) * 100u);
    timing.SetTimeline(DS_SafePtr<QXI_Timing>(random));
  }
}

// Sets the random timeline's second range to exactly the sound's length, with no fades; it returns
// false in every case.
bool DS_Sound_Ctrl::ApplyTo(QXI_RandomTimeLine* target, bool) {
  if (!target) return false;
  const auto length = static_cast<unsigned int>(lengthHundredths);
  target->ranges.second.low.Set(length);
  target->ranges.second.high.Set(length);
  target->ranges.fadeOut.Set(0);
  target->ranges.fadeIn.Set(0);
  return false;
}

PreviewImage& DS_Sound_Ctrl::GetPreviewImage(PreviewImage& record, bool) {
  static const DS_ImageFileLink icon(2016, L"assetpak.dll");
  record = PreviewImage();
  record.image = &icon;
  return record;
}

DS_ABObj* DS_Sound_Ctrl::CreateRenderObject() { return new DS_Sound(Clone()); }

long DS_Sound_Ctrl::GraphVolume(int volume) { return MusicPlaylist::VolumeValue(volume, 1.0f); }

long DS_Sound_Ctrl::GraphBalance(int balance) {
  // Balance 50 is the centre: balance 0 gives (0 - 50) × 200 × 0.4 = -4000 and balance 100 gives
  // 4000.
  return Clamp(std::trunc((static_cast<double>(balance) - 50) * 200 * 0.4), -10000, 10000);
}

long DS_Sound_Ctrl::BufferVolume(int volume) {
  // Volume 80 gives (80 - 100) × 50 = -1000; anything above 100 is held at 0.
  return Clamp((static_cast<double>(volume) - 100) * 50, -10000, 0);
}

long DS_Sound_Ctrl::BufferPan(int balance) {
  return Clamp((static_cast<double>(balance) - 50) * 100, -10000, 10000);
}

void DS_Sound_Ctrl::TakeLength(int32_t hundredths) {
  lengthHundredths = hundredths;
  timing.defaultFadeIn = 0;
  // The default hold is in seconds, so 12345 hundredths give 123.45.
  timing.defaultHold = static_cast<float>(hundredths) * 0.01f;
  timing.defaultFadeOut = 0;
}

DS_Sound::DS_Sound(DS_Sound_Ctrl* controller) : DS_ABObj(controller), controller_(controller) {
  if (!controller_->OpensWhenNeeded()) Open();
}

DS_Sound::~DS_Sound() {
  if (ahead_) ahead_->Drop();
}

void DS_Sound::Open() {
  if (open_) return;
  open_ = true;
  // With no open ahead, the whole open runs here. Otherwise the queued off-thread open is finished
  // first, and FinishOpen then takes the length on this thread.
  if (!ahead_) return controller_->Open();
  ahead_->Finish();
  ahead_.reset();
  controller_->FinishOpen();
}

void DS_Sound::OpenAhead() {
  if (open_ || ahead_ || !controller_->OpensWhenNeeded()) return;
  SoundOpener* opener = SoundOpener::Current();
  if (!opener) return;
  DS_Sound_Ctrl* controller = controller_;
  // Only the controller pointer is captured by the job, and the destructor drops a job that is
  // still queued.
  ahead_ = opener->Queue([controller] { controller->OpenOffThread(); });
}

bool DS_Sound::SetEnabled(bool enabled) {
  if (enabled) Open();
  // A clone still opening ahead plays nothing, and its graph is not this thread's to touch.
  if (!enabled && !ahead_) controller_->Stop();
  playing_ = enabled;
  return DS_ABObj::SetEnabled(enabled);
}

void DS_Sound::Update(float localTime) {
  if (!playing_) return;
  // An unopened sound opens the first time its timeline is on, and from then on it is updated
  // every frame.
  if (!open_ && controller_->timing.Current()->GetState() == kTimelineOn) Open();
  if (open_) controller_->Update(localTime);
}
