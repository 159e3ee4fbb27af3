#include <gtest/gtest.h>
#include <shlwapi.h>
#include <windows.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/links/image_file_link.h"
#include "core/registration.h"
#include "core/timing/timelines.h"
#include "player/audio/mp3_sound.h"
#include "player/audio/music_graph.h"
#include "player/audio/sound_device.h"
#include "player/audio/sound_opener.h"
#include "player/audio/wav_sound.h"
#include "player/document/doc_res_manager.h"
#include "project_fixture.h"
#include "support/gfx/test_window.h"
#include "support/scratch_folder.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

// A timeline held in the state a test gives it.
class HeldTimeline final : public QXI_Timing {
 public:
  bool Save(DS_IOF_Archive&) override { return true; }
  void Hold(int state) { state_ = state; }
};

// Puts `held` in place as the object's timeline, the kind telling looping (0) from not.
HeldTimeline* HoldTimeline(DS_Sound_Ctrl& object, int kind, int state) {
  auto* held = new HeldTimeline;
  held->Hold(state);
  object.timing.Value() = kind;
  object.timing.SetTimeline(DS_SafePtr<QXI_Timing>(held));
  return held;
}

// ---- stored forms ---------------------------------------------------------------------------

using SoundArchiveTest = BothModesTest;
INSTANTIATE_BOTH_MODES(SoundArchiveTest);

// The scene-object block of version 4 with a manual timeline, so that a kept timeline shows.
ArchiveWriter& BaseBlock(ArchiveWriter& w) {
  w.Block(L"DS_ABObj_Constructor", 4).WString(L"bell").Int(100).Block(L"QXI_RenderObjData", 2);
  w.Guid(GUID{}).Block(L"QXI_SmartTiming", 1).Int(kTimingManual).Int(1).Int(0);
  w.Block(L"QXI_ManualTimeLine", 1).UInt(1000).Int(0).Block(L"QXI_Timing", 1);
  return w.Int(1);
}

TEST_P(SoundArchiveTest, OlderControlVersionsTurnTheirTimingModeIntoATimeline) {
  RegisterCoreClasses();
  struct Case {
    int version;
    int mode;
    int kind;          // the timing kind afterwards
    const char* type;  // the current timeline's class
    unsigned int offLow, offHigh;
  };
  const Case cases[] = {
      {1, 0, kTimingContinuous, "QXI_ContinuesTimeLine", 0, 0},
      {2, 0, kTimingContinuous, "QXI_ContinuesTimeLine", 0, 0},
      {1, 1, kTimingRandom, "QXI_RandomTimeLine", 300, 700},
      {2, 1, kTimingRandom, "QXI_RandomTimeLine", 300, 700},
      {2, 2, kTimingManual, "QXI_ManualTimeLine", 0, 0},  // the base block's timeline stays
      {3, 0, kTimingManual, "QXI_ManualTimeLine", 0, 0},  // version 3 holds no mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " mode " << c.mode);
    ArchiveWriter w;
    w.NamedBuffer(L"C:\\sounds\\bell.mp3", {1, 2, 3}).Block(L"DS_Sound_Ctrl", c.version).UInt(30).UInt(80);
    if (c.version < 3) w.Int(c.mode).Int(3).Int(7);
    BaseBlock(w).Int(0x5EC);
    TestArchive& a = Open(w);
    DS_MP3_Constructor object;
    object.Load(a.archive(), 1);
    int sentinel = 0;
    a.stream().ReadInt(sentinel);
    EXPECT_EQ(sentinel, 0x5EC);
    EXPECT_EQ(object.source.Name(), L"C:\\sounds\\bell.mp3");
    EXPECT_EQ(object.source.Size(), 3u);
    EXPECT_EQ(object.volume.Value(), 30);
    EXPECT_EQ(object.balance.Value(), 80);
    EXPECT_EQ(object.name, L"bell");
    EXPECT_EQ(object.timing.Value(), c.kind);
    QXI_Timing* timeline = object.timing.Current();
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(object.timing.StoredTimeline(c.kind), timeline);
    const bool random = dynamic_cast<QXI_RandomTimeLine*>(timeline) != nullptr;
    const bool continuous = dynamic_cast<QXI_ContinuesTimeLine*>(timeline) != nullptr;
    EXPECT_EQ(random, std::string(c.type) == "QXI_RandomTimeLine");
    EXPECT_EQ(continuous, std::string(c.type) == "QXI_ContinuesTimeLine");
    if (auto* r = dynamic_cast<QXI_RandomTimeLine*>(timeline)) {
      EXPECT_EQ(r->ranges.first.low.Value(), c.offLow);
      EXPECT_EQ(r->ranges.first.high.Value(), c.offHigh);
    }
  }
}

TEST(SoundSaveTest, BothClassesWriteWhatTheyRead) {
  RegisterCoreClasses();
  ArchiveWriter mp3;
  mp3.Block(L"DS_MP3_Constructor", 1).NamedBuffer(L"C:\\s\\a.mp3", {4, 5});
  BaseBlock(mp3.Block(L"DS_Sound_Ctrl", 3).UInt(60).UInt(20));
  ArchiveWriter wav;
  wav.Block(L"DS_WAV_Constructor", 1).WString(L"assetpak.dll").Int64(77);
  BaseBlock(wav.Block(L"DS_Sound_Ctrl", 3).UInt(100).UInt(50));

  TestArchive mp3Read(mp3.bytes(), SourceMode::Memory);
  ASSERT_EQ(mp3Read.archive().ReadParentVersion(), 1);
  DS_MP3_Constructor a;
  a.Load(mp3Read.archive(), 1);
  EXPECT_EQ(SavedBytes(a), mp3.bytes());

  TestArchive wavRead(wav.bytes(), SourceMode::Memory);
  ASSERT_EQ(wavRead.archive().ReadParentVersion(), 1);
  DS_WAV_Constructor b;
  b.Load(wavRead.archive(), 1);
  EXPECT_EQ(b.link.Value().name, L"assetpak.dll");
  EXPECT_EQ(b.link.Value().id, 77);
  EXPECT_EQ(SavedBytes(b), wav.bytes());
}

// ---- levels, timelines, preview -------------------------------------------------------------

TEST(SoundLevelsTest, FormulasThenClamps) {
  struct Case {
    int value;
    long graphVolume, graphBalance, bufferVolume, bufferPan;
  };
  const Case cases[] = {
      {100, 0, 4000, 0, 5000},
      {50, -2000, 0, -2500, 0},
      {0, -4000, -4000, -5000, -5000},
      {99, -40, 3920, -50, 4900},
      {200, 0, 10000, 0, 10000},
      {-100, -8000, -10000, -10000, -10000},
      {-500, -10000, -10000, -10000, -10000},
      {INT_MAX, 0, 10000, 0, 10000},
      {INT_MIN, -10000, -10000, -10000, -10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DS_Sound_Ctrl::GraphVolume(c.value), c.graphVolume);
    EXPECT_EQ(DS_Sound_Ctrl::GraphBalance(c.value), c.graphBalance);
    EXPECT_EQ(DS_Sound_Ctrl::BufferVolume(c.value), c.bufferVolume);
    EXPECT_EQ(DS_Sound_Ctrl::BufferPan(c.value), c.bufferPan);
  }
}

TEST(SoundTimingTest, ApplyToFitsARandomTimelineToOnePlay) {
  DS_WAV_Constructor object;
  object.lengthHundredths = 250;
  QXI_RandomTimeLine timeline;
  EXPECT_FALSE(object.ApplyTo(&timeline, true));
  EXPECT_EQ(timeline.ranges.second.low.Value(), 250u);
  EXPECT_EQ(timeline.ranges.second.high.Value(), 250u);
  EXPECT_EQ(timeline.ranges.fadeIn.Value(), 0u);
  EXPECT_EQ(timeline.ranges.fadeOut.Value(), 0u);
  EXPECT_EQ(timeline.ranges.first.low.Value(), 100u);  // the off time is left alone
  EXPECT_FALSE(object.ApplyTo(nullptr, true));
}

TEST(SoundPreviewTest, SoundObjectsShowTheSharedIcon) {
  DS_MP3_Constructor mp3;
  DS_WAV_Constructor wav;
  PreviewImage first, second;
  first.mode = 7;
  mp3.GetPreviewImage(first, false);
  wav.GetPreviewImage(second, true);  // no buffer: nothing to play
  ASSERT_NE(first.image, nullptr);
  EXPECT_EQ(first.image, second.image);
  EXPECT_EQ(first.image->GetPath(), L"assetpak.dll");
  EXPECT_EQ(first.image->Value().id, 2016);
  EXPECT_EQ(first.mode, 0u);
  EXPECT_EQ(first.extra, 0u);
  EXPECT_EQ(first.frameWidth, 1.0f);
  EXPECT_EQ(mp3.GetPresetFolder(), L"\\Aniamtions Presets\\");
}

// ---- WAV objects ----------------------------------------------------------------------------

// A wave file written field by field, so that each can be broken.
struct WaveFields {
  const char* riff = "RIFF";
  const char* form = "WAVE";
  bool withFormat = true;
  uint32_t formatSize = 16;
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint32_t averageBytes = 44100;
  uint16_t blockAlign = 2;
  uint16_t bits = 16;
  uint16_t extraSize = 0;  // written when the format chunk has room
  bool withData = true;
  uint32_t sampleBytes = 22050;
  int64_t claimedData = -1;  // the data chunk's size when it lies
  size_t cutTo = 0;          // truncates the file when set

  std::vector<uint8_t> Bytes() const {
    ArchiveWriter body;
    body.Raw(form, 4);
    if (withFormat) {
      ArchiveWriter format;
      format.Short(tag).Short(channels).UInt(rate).UInt(averageBytes).Short(blockAlign).Short(bits);
      if (formatSize >= 18) format.Short(extraSize);
      std::vector<uint8_t> fields = format.bytes();
      fields.resize(formatSize, 0);
      body.Raw("fmt ", 4).UInt(formatSize).Bytes(fields);
    }
    if (withData) {
      body.Raw("data", 4).UInt(claimedData >= 0 ? static_cast<uint32_t>(claimedData) : sampleBytes);
      for (uint32_t i = 0; i < sampleBytes / 2; ++i)
        body.Short(static_cast<int16_t>(12000 * std::sin(6.2831853 * 440 * i / 22050)));
    }
    ArchiveWriter file;
    file.Raw(riff, 4).UInt(static_cast<uint32_t>(body.size())).Bytes(body.bytes());
    std::vector<uint8_t> bytes = file.bytes();
    if (cutTo) bytes.resize(cutTo);
    return bytes;
  }
};

// The shared sound device on a window, and a current document that stores the wave files.
class WavObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateSharedDirectSound(window_.handle())) << "run through scripts/wine-run";
    DS_DocResManager::MakeCurrent(&document_);
  }
  void TearDown() override { ReleaseSharedDirectSound(); }

  // An object whose link names `bytes` stored in the document.
  std::unique_ptr<DS_WAV_Constructor> Stored(const std::vector<uint8_t>& bytes) {
    const std::wstring name = L"sound" + std::to_wstring(++count_) + L".wav";
    StoredResource record(name);
    record.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    document_.GetStoredResources(ResourceKey(FileLinkKey{name, 0})).push_back(record);
    auto object = std::make_unique<DS_WAV_Constructor>();
    object->link.Set(FileLinkKey{name, 0});
    return object;
  }

  std::unique_ptr<DS_Sound> Run(DS_WAV_Constructor& object) {
    return std::unique_ptr<DS_Sound>(static_cast<DS_Sound*>(object.CreateRenderObject()));
  }

  static DS_WAV_Constructor& Played(const DS_Sound& sound) {
    return static_cast<DS_WAV_Constructor&>(*sound.Controller());
  }

  static DWORD Status(const DS_Sound& sound) {
    DWORD status = 0;
    Played(sound).buffer->GetStatus(&status);
    return status;
  }

  TestWindow window_{32, 32};
  DS_DocResManager document_;
  int count_ = 0;
};

TEST_F(WavObjectTest, OpeningMakesTheBufferAndTakesTheLength) {
  struct Case {
    const char* name;
    WaveFields wave;
    int32_t length;
  };
  WaveFields half;  // 22050 bytes at 44100 bytes per second
  WaveFields stereo;
  stereo.channels = 2;
  stereo.averageBytes = 88200;
  stereo.blockAlign = 4;
  stereo.sampleBytes = 8820;
  WaveFields longFormat;  // 18 bytes of format whose trailing size is junk
  longFormat.formatSize = 18;
  longFormat.extraSize = 0xFFFF;
  WaveFields roomyFormat;  // a longer chunk: only 18 bytes are read
  roomyFormat.formatSize = 40;
  roomyFormat.extraSize = 22;
  WaveFields rounding;  // 1.5 hundredths rounds up
  rounding.sampleBytes = 662;
  const Case cases[] = {
      {"half a second", half, 50},         {"stereo", stereo, 10},    {"18-byte format", longFormat, 50},
      {"40-byte format", roomyFormat, 50}, {"rounding", rounding, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = Stored(c.wave.Bytes());
    std::unique_ptr<DS_Sound> sound = Run(*object);
    DS_WAV_Constructor& played = Played(*sound);
    EXPECT_TRUE(played.buffer);
    EXPECT_EQ(played.lengthHundredths, c.length);
    EXPECT_EQ(object->lengthHundredths, 0);  // the persistent object is never opened
    EXPECT_FLOAT_EQ(played.timing.defaultHold, c.length * 0.01f);
    EXPECT_EQ(played.timing.defaultFadeIn, 0.0f);
    EXPECT_EQ(played.timing.defaultFadeOut, 0.0f);
    EXPECT_EQ(played.timing.flags & 14u, 14u);
    DSBCAPS caps{};
    caps.dwSize = sizeof(caps);
    if (played.buffer) {
      played.buffer->GetCaps(&caps);
      EXPECT_EQ(caps.dwBufferBytes, c.wave.sampleBytes);
    }
    EXPECT_EQ(sound->GetKind(), 1);
  }
}

// A wave of 30 MB of 8-bit samples at one sample a second: 3,000,000,000 hundredths.
std::vector<uint8_t> ThirtyMegabytesAtOneBytePerSecond() {
  constexpr uint32_t kSamples = 30000000;
  WaveFields slow;
  slow.rate = slow.averageBytes = slow.blockAlign = 1;
  slow.bits = 8;
  slow.sampleBytes = 0;
  slow.claimedData = kSamples;
  std::vector<uint8_t> bytes = slow.Bytes();
  bytes.resize(bytes.size() + kSamples, 0x80);
  const uint32_t riffSize = static_cast<uint32_t>(bytes.size() - 8);
  std::memcpy(&bytes[4], &riffSize, 4);
  return bytes;
}

TEST(WavLengthTest, HundredthsRoundAndStopAtTheLargestInt) {
  EXPECT_EQ(WaveLengthHundredths(22050, 44100), 50);
  EXPECT_EQ(WaveLengthHundredths(662, 44100), 2);  // 1.5 rounds up
  EXPECT_EQ(WaveLengthHundredths(30000000, 1), INT32_MAX);
  EXPECT_EQ(WaveLengthHundredths(UINT32_MAX, 100), INT32_MAX);
  EXPECT_EQ(WaveLengthHundredths(1000, 0), 0);
}

TEST_F(WavObjectTest, AMalformedFileGivesNoBuffer) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  auto with = [](auto change) {
    WaveFields wave;
    change(wave);
    return wave.Bytes();
  };
  const Case cases[] = {
      {"no bytes", {}},
      {"not RIFF", with([](WaveFields& w) { w.riff = "RIFX"; })},
      {"not WAVE", with([](WaveFields& w) { w.form = "AVI "; })},
      {"no format chunk", with([](WaveFields& w) { w.withFormat = false; })},
      {"no data chunk", with([](WaveFields& w) { w.withData = false; })},
      {"no average bytes per second", with([](WaveFields& w) { w.averageBytes = 0; })},
      {"no block alignment", with([](WaveFields& w) { w.blockAlign = 0; })},
      {"data larger than the file", with([](WaveFields& w) { w.claimedData = 22052; })},
      {"data size near 4 GiB", with([](WaveFields& w) { w.claimedData = 0xFFFFFFF0u; })},
      {"empty data", with([](WaveFields& w) { w.sampleBytes = 0; })},
      {"cut in the format", with([](WaveFields& w) { w.cutTo = 30; })},
      {"cut in the data", with([](WaveFields& w) { w.cutTo = 1000; })},
      {"short format chunk", with([](WaveFields& w) { w.formatSize = 4; })},
      // Formats the device is not handed.
      {"rate below 100", with([](WaveFields& w) {
         w.rate = 99;
         w.averageBytes = 198;
       })},
      {"rate above 200,000", with([](WaveFields& w) {
         w.rate = 200001;
         w.averageBytes = 400002;
       })},
      {"no channel", with([](WaveFields& w) {
         w.channels = 0;
         w.blockAlign = 0;
         w.averageBytes = 0;
       })},
      {"three channels", with([](WaveFields& w) {
         w.channels = 3;
         w.blockAlign = 6;
         w.averageBytes = 132300;
       })},
      {"24 bits", with([](WaveFields& w) {
         w.bits = 24;
         w.blockAlign = 3;
         w.averageBytes = 66150;
       })},
      {"12 bits", with([](WaveFields& w) { w.bits = 12; })},
      {"block larger than a sample", with([](WaveFields& w) { w.blockAlign = 4; })},
      {"average bytes not rate x block", with([](WaveFields& w) { w.averageBytes = 44101; })},
      {"30 MB at 1 byte per second", ThirtyMegabytesAtOneBytePerSecond()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto object = Stored(c.bytes);
    std::unique_ptr<DS_Sound> sound = Run(*object);
    DS_WAV_Constructor& played = Played(*sound);
    EXPECT_FALSE(played.buffer);
    EXPECT_EQ(played.lengthHundredths, 0);
    // Silent, and safe to drive.
    HoldTimeline(played, kTimingContinuous, kTimelineOn);
    sound->Update(1);
    sound->SetEnabled(false);
  }
}

TEST_F(WavObjectTest, WithoutTheSharedDeviceOrTheStoredBytesTheObjectIsSilent) {
  auto missing = std::make_unique<DS_WAV_Constructor>();
  missing->link.Set(FileLinkKey{L"not stored.wav", 0});
  EXPECT_FALSE(Played(*Run(*missing)).buffer);

  ReleaseSharedDirectSound();
  EXPECT_EQ(SharedDirectSound(), nullptr);
  auto object = Stored(WaveFields().Bytes());
  std::unique_ptr<DS_Sound> sound = Run(*object);
  EXPECT_FALSE(Played(*sound).buffer);
  sound->Update(1);
}

TEST_F(WavObjectTest, OpeningSetsTheBufferLevels) {
  struct Case {
    int volume, balance;
    long setVolume, setPan;
  };
  const Case cases[] = {
      {100, 50, 0, 0}, {0, 0, -5000, -5000}, {60, 100, -2000, 5000}, {-300, 900, -10000, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.balance);
    auto object = Stored(WaveFields().Bytes());
    object->volume.Set(c.volume);
    object->balance.Set(c.balance);
    std::unique_ptr<DS_Sound> sound = Run(*object);
    ASSERT_TRUE(Played(*sound).buffer);
    LONG volume = 1, pan = 1;
    Played(*sound).buffer->GetVolume(&volume);
    Played(*sound).buffer->GetPan(&pan);
    EXPECT_EQ(volume, c.setVolume);
    EXPECT_EQ(pan, c.setPan);
  }
}

TEST_F(WavObjectTest, PlaysLoopingUnderAContinuousTimelineAndOnceOtherwise) {
  // Continuous: loops while on, stops when the timeline turns off.
  auto looping = Stored(WaveFields().Bytes());
  HeldTimeline* timeline = HoldTimeline(*looping, kTimingContinuous, kTimelineOff);
  std::unique_ptr<DS_Sound> sound = Run(*looping);
  sound->Update(0);
  EXPECT_EQ(Status(*sound) & DSBSTATUS_PLAYING, 0u);
  timeline->Hold(kTimelineOn);
  sound->Update(0);
  EXPECT_EQ(Status(*sound) & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  timeline->Hold(kTimelineFadingOut);
  sound->Update(0);
  EXPECT_TRUE(Status(*sound) & DSBSTATUS_PLAYING);
  timeline->Hold(kTimelineOff);
  sound->Update(0);
  EXPECT_EQ(Status(*sound) & DSBSTATUS_PLAYING, 0u);

  // Random: once per turn on, and a single play is not cut when the timeline turns off.
  auto once = Stored(WaveFields().Bytes());
  HeldTimeline* random = HoldTimeline(*once, kTimingRandom, kTimelineOn);
  std::unique_ptr<DS_Sound> oneShot = Run(*once);
  oneShot->Update(0);
  EXPECT_EQ(Status(*oneShot) & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DSBSTATUS_PLAYING);
  random->Hold(kTimelineOff);
  oneShot->Update(0);
  EXPECT_TRUE(Status(*oneShot) & DSBSTATUS_PLAYING);

  // Disabling stops it and frames are no longer forwarded.
  random->Hold(kTimelineOn);
  oneShot->SetEnabled(false);
  EXPECT_FALSE(oneShot->IsPlaying());
  EXPECT_EQ(Status(*oneShot) & DSBSTATUS_PLAYING, 0u);
  oneShot->Update(0);
  EXPECT_EQ(Status(*oneShot) & DSBSTATUS_PLAYING, 0u);
  oneShot->SetEnabled(true);
  oneShot->Update(0);
  EXPECT_TRUE(Status(*oneShot) & DSBSTATUS_PLAYING);
}

TEST_F(WavObjectTest, ClonesShareTheBuffer) {
  auto object = Stored(WaveFields().Bytes());
  std::unique_ptr<DS_Sound> sound = Run(*object);
  std::unique_ptr<DS_Sound_Ctrl> copy(Played(*sound).Clone());
  EXPECT_EQ(static_cast<DS_WAV_Constructor&>(*copy).buffer, Played(*sound).buffer);
}

TEST_F(WavObjectTest, AWavObjectIsHeard) {
  const std::wstring capture = CaptureFile();
  ASSERT_FALSE(capture.empty()) << "no capture file: run through scripts/wine-run";
  { std::ofstream(capture.c_str(), std::ios::binary | std::ios::trunc); }
  auto object = Stored(WaveFields().Bytes());
  HoldTimeline(*object, kTimingRandom, kTimelineOn);
  std::unique_ptr<DS_Sound> sound = Run(*object);
  sound->Update(0);
  for (int i = 0; i < 50 && (Status(*sound) & DSBSTATUS_PLAYING); ++i) Sleep(20);
  Sleep(200);  // the mixer's last periods reach the device
  std::ifstream in(capture.c_str(), std::ios::binary);
  const std::vector<uint8_t> heard((std::istreambuf_iterator<char>(in)), {});
  EXPECT_GT(LoudSamples(heard), 1000);
}

// ---- MP3 objects ----------------------------------------------------------------------------

std::wstring TempFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  return folder;
}

// A file name of this process's own, so that test programs running at once do not share
// the files their objects write.
std::wstring OwnFileName(const std::wstring& tag) {
  return tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L".wav";
}

// The object plays what the graph can play: a short wave file serves as well as a
// compressed one. Its file is named `tag` and this process's id.
std::unique_ptr<DS_MP3_Constructor> Mp3Object(const std::wstring& tag, float seconds) {
  auto object = std::make_unique<DS_MP3_Constructor>();
  const std::vector<uint8_t> bytes = WavTone(seconds, 660);
  object->source.SetName(L"C:\\no such folder\\" + OwnFileName(tag));
  object->source.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return object;
}

OAFilterState GraphState(const DS_MP3_Constructor& object) {
  OAFilterState state = State_Paused;
  object.Graph()->control->GetState(500, &state);
  return state;
}

DS_MP3_Constructor& PlayedMp3(const DS_Sound& sound) {
  return static_cast<DS_MP3_Constructor&>(*sound.Controller());
}

// A running compressed sound of `seconds` whose timeline is held on until a test holds it
// elsewhere; not opened yet.
struct HeldOnMp3 {
  HeldOnMp3(const std::wstring& tag, float seconds)
      : persistent(Mp3Object(tag, seconds)),
        timeline(HoldTimeline(*persistent, kTimingContinuous, kTimelineOn)),
        run(persistent->CreateRenderObject()),
        played(PlayedMp3(static_cast<DS_Sound&>(*run))) {}

  std::unique_ptr<DS_MP3_Constructor> persistent;
  HeldTimeline* timeline;
  std::unique_ptr<DS_ABObj> run;
  DS_MP3_Constructor& played;
};

// Waits until the opener has opened `sound` ahead (at most 20 s); whether it did.
bool OpenedByTheOpener(const DS_Sound& sound) {
  const DWORD deadline = GetTickCount() + 20000;
  while (!sound.OpenedAhead() && GetTickCount() < deadline) Sleep(5);
  return sound.OpenedAhead();
}

TEST(Mp3ObjectTest, EachObjectPlaysAFileOfItsOwnThatGoesWithIt) {
  const std::wstring name = OwnFileName(L"mp3");
  auto persistent = Mp3Object(L"mp3", 1.3f);
  std::unique_ptr<DS_ABObj> first(persistent->CreateRenderObject());
  std::unique_ptr<DS_ABObj> second(persistent->CreateRenderObject());
  const DS_MP3_Constructor& a = PlayedMp3(static_cast<DS_Sound&>(*first));
  const DS_MP3_Constructor& b = PlayedMp3(static_cast<DS_Sound&>(*second));
  // Opened when their slide is laid out, not before.
  EXPECT_EQ(a.Graph(), nullptr);
  first->SetEnabled(true);
  second->SetEnabled(true);
  const std::wstring aPath = a.PlayedPath(), bPath = b.PlayedPath();
  EXPECT_EQ(aPath.rfind(TempFolder(), 0), 0u);
  EXPECT_NE(aPath, bPath);
  EXPECT_TRUE(PathFileExistsW(aPath.c_str()));
  EXPECT_TRUE(PathFileExistsW(bPath.c_str()));
  EXPECT_EQ(persistent->PlayedPath(), L"");
  EXPECT_EQ(persistent->source.Size(), WavTone(1.3f, 660).size());  // the stored bytes stay

  // Whole seconds, and opening leaves the graph stopped.
  EXPECT_EQ(a.lengthHundredths, 100);
  EXPECT_FLOAT_EQ(a.timing.defaultHold, 1.0f);
  EXPECT_EQ(GraphState(a), State_Stopped);

  first.reset();
  EXPECT_FALSE(PathFileExistsW(aPath.c_str()));
  EXPECT_TRUE(PathFileExistsW(bPath.c_str()));
  second.reset();
  EXPECT_FALSE(PathFileExistsW(bPath.c_str()));
}

// A job that holds one of the opener's lanes from the time it starts until it is let go.
class LaneHold {
 public:
  LaneHold(SoundOpener& opener, SoundOpener::Lane lane)
      : job_(opener.Queue(
            [this] {
              SetEvent(started_);
              WaitForSingleObject(go_, 20000);
            },
            lane)) {}
  ~LaneHold() {
    Release();
    job_->Finish();
    CloseHandle(go_);
    CloseHandle(started_);
  }

  bool Started() const { return WaitForSingleObject(started_, 20000) == WAIT_OBJECT_0; }
  void Release() { SetEvent(go_); }

 private:
  HANDLE started_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE go_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::shared_ptr<SoundOpener::Job> job_;
};

// Polls until `job` is done (at most 20 s), without doing it here.
bool DoneByTheOpener(const SoundOpener::Job& job) {
  const DWORD deadline = GetTickCount() + 20000;
  while (!job.Done() && GetTickCount() < deadline) Sleep(5);
  return job.Done();
}

// Frames of `run` until its graph, with no restart in hand, satisfies `holds` (at most 10 s);
// whether it did.
template <class Condition>
bool FramesUntil(DS_ABObj& run, const DS_MP3_Constructor& played, Condition holds) {
  const DWORD deadline = GetTickCount() + 10000;
  for (;;) {
    run.Update(0);
    if (!played.GraphBusy() && holds()) return true;
    if (GetTickCount() > deadline) return false;
    Sleep(5);
  }
}

// Whether the graph stands stopped once the graph work in hand is done (at most 10 s).
bool StoppedByTheOpener(const DS_MP3_Constructor& played) {
  const DWORD deadline = GetTickCount() + 10000;
  while (played.GraphBusy() && GetTickCount() < deadline) Sleep(5);
  return !played.GraphBusy() && GraphState(played) == State_Stopped;
}

// Frames while a short sound ends and begins again, until its position has fallen back to
// the start `times` times (at most 5 s); how often it did.
int FramesUntilRestarted(DS_ABObj& run, const DS_MP3_Constructor& played, int times) {
  int restarts = 0;
  LONGLONG last = 0;
  const DWORD deadline = GetTickCount() + 5000;
  while (restarts < times && GetTickCount() < deadline) {
    run.Update(0);
    LONGLONG position = 0;
    played.Graph()->seeking->GetCurrentPosition(&position);
    if (position + 1000000 < last) ++restarts;
    last = position;
    Sleep(10);
  }
  return restarts;
}

// Restarts keep the graph as the opening rendered it. With the process's opener running
// they are done on its restart lane, so a busy opening lane does not delay them.
TEST(Mp3ObjectTest, RestartsAfterEachEndWhileOnAndStopsWhenOffKeepingItsGraph) {
  for (const bool withOpener : {false, true}) {
    SCOPED_TRACE(withOpener ? "restarts on the opener" : "no opener");
    std::unique_ptr<SoundOpener> opener;
    std::unique_ptr<LaneHold> opening;
    if (withOpener) {
      opener = std::make_unique<SoundOpener>();
      opening = std::make_unique<LaneHold>(*opener, SoundOpener::Lane::kOpening);
      ASSERT_TRUE(opening->Started());
    }
    HeldOnMp3 sound(L"loop", 0.3f);
    DS_ABObj* run = sound.run.get();
    HeldTimeline* timeline = sound.timeline;
    DS_MP3_Constructor& played = sound.played;
    played.volume.Set(50);
    played.balance.Set(100);
    const auto state = [&](OAFilterState wanted) {
      return [&played, wanted] { return GraphState(played) == wanted; };
    };
    run->Update(0);  // the first frame with the timeline on opens it
    ASSERT_NE(played.Graph(), nullptr);
    ASSERT_TRUE(FramesUntil(*run, played, state(State_Running)));
    long volume = 1, balance = 1;
    played.Graph()->audio->get_Volume(&volume);
    played.Graph()->audio->get_Balance(&balance);
    EXPECT_EQ(volume, -2000);
    EXPECT_EQ(balance, 4000);

    // Frames while the 0.3 s sound ends and begins again: its position falls back to the
    // start, and no source is rendered again.
    EXPECT_EQ(FramesUntilRestarted(*run, played, 2), 2);
    EXPECT_EQ(played.Graph()->RenderAttempts(), 1) << "only the opening rendered";

    timeline->Hold(kTimelineOff);
    EXPECT_TRUE(FramesUntil(*run, played, state(State_Stopped)));
    run->Update(0);
    EXPECT_EQ(GraphState(played), State_Stopped);

    // Fading in does not start it; on does.
    timeline->Hold(kTimelineFadingIn);
    for (int frame = 0; frame < 3; ++frame) run->Update(0);
    EXPECT_FALSE(played.GraphBusy());
    EXPECT_EQ(GraphState(played), State_Stopped);
    timeline->Hold(kTimelineOn);
    EXPECT_TRUE(FramesUntil(*run, played, state(State_Running)));
    run->SetEnabled(false);
    EXPECT_TRUE(StoppedByTheOpener(played));
    EXPECT_EQ(played.Graph()->RenderAttempts(), 1);
  }
}

// Frames leave a graph whose restart is in the opener's hands alone: while the restart lane
// is held, the sound stays at its end. Disabled meanwhile, it is not restarted afterwards.
TEST(Mp3ObjectTest, FramesLeaveTheGraphAloneUntilTheOpenerHasRestartedIt) {
  SoundOpener opener;
  HeldOnMp3 sound(L"held", 0.3f);
  DS_ABObj* run = sound.run.get();
  DS_MP3_Constructor& played = sound.played;
  const auto atItsEnd = [&] {
    LONGLONG position = 0, stop = 0;
    played.Graph()->seeking->GetPositions(&position, &stop);
    return position >= stop;
  };
  ASSERT_TRUE(FramesUntil(*run, played, [&] { return GraphState(played) == State_Running; }));
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled ? "disabled while the restart waits" : "enabled");
    {
      LaneHold restarts(opener, SoundOpener::Lane::kRestart);
      ASSERT_TRUE(restarts.Started());
      const DWORD deadline = GetTickCount() + 5000;
      while (!played.GraphBusy() && GetTickCount() < deadline) {
        run->Update(0);
        Sleep(5);
      }
      ASSERT_TRUE(played.GraphBusy()) << "the end of the sound hands a restart to the opener";
      for (int frame = 0; frame < 5; ++frame) {
        run->Update(0);
        Sleep(10);
      }
      EXPECT_TRUE(atItsEnd()) << "no frame restarted it";
      if (disabled) run->SetEnabled(false);
    }
    if (!disabled) {
      EXPECT_TRUE(
          FramesUntil(*run, played, [&] { return !atItsEnd() && GraphState(played) == State_Running; }));
      continue;
    }
    ASSERT_TRUE(DoneByTheOpener(*opener.Queue([] {}, SoundOpener::Lane::kRestart)));
    EXPECT_EQ(GraphState(played), State_Stopped) << "the restart was dropped with the sound";
  }
  EXPECT_EQ(played.Graph()->RenderAttempts(), 1);
}

// Stopping a graph takes milliseconds too: a disabled sound's graph is stopped on the
// opener's restart lane, not on the frame that disables it.
TEST(Mp3ObjectTest, AStopIsDoneOnTheOpenersRestartLane) {
  SoundOpener opener;
  HeldOnMp3 sound(L"stop", 1.3f);
  DS_ABObj* run = sound.run.get();
  DS_MP3_Constructor& played = sound.played;
  ASSERT_TRUE(FramesUntil(*run, played, [&] { return GraphState(played) == State_Running; }));
  {
    LaneHold restarts(opener, SoundOpener::Lane::kRestart);
    ASSERT_TRUE(restarts.Started());
    run->SetEnabled(false);
    EXPECT_TRUE(played.GraphBusy());
    EXPECT_EQ(GraphState(played), State_Running) << "the frame left the graph to the opener";
  }
  EXPECT_TRUE(StoppedByTheOpener(played));
}

// The length is taken in whole seconds, a sound under one second's too: timelines made
// afterwards hold the sound that long, without fades.
TEST(Mp3ObjectTest, OpeningTakesTheLengthInWholeSecondsWithoutFades) {
  struct Case {
    float seconds;
    int32_t hundredths;
  };
  const Case cases[] = {{0.5f, 0}, {1.3f, 100}, {2.2f, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    auto persistent = Mp3Object(L"length", c.seconds);
    std::unique_ptr<DS_ABObj> run(persistent->CreateRenderObject());
    run->SetEnabled(true);
    const DS_MP3_Constructor& played = PlayedMp3(static_cast<DS_Sound&>(*run));
    EXPECT_EQ(played.lengthHundredths, c.hundredths);
    EXPECT_FLOAT_EQ(played.timing.defaultHold, c.hundredths * 0.01f);
    EXPECT_EQ(played.timing.defaultFadeIn, 0.0f);
    EXPECT_EQ(played.timing.defaultFadeOut, 0.0f);
  }
}

// A source that cannot be rendered is tried once, when the object opens, and stays silent:
// frames do not try it again.
TEST(Mp3ObjectTest, AnUnplayableSourceIsTriedOnceAndStaysSilent) {
  ScratchFolder folder(L"mp3");
  const std::vector<uint8_t> junk(4096, 0x5A);
  const std::wstring junkFile = folder.path() + L"junk.mp3";
  std::ofstream(junkFile.c_str(), std::ios::binary)
      .write(reinterpret_cast<const char*>(junk.data()), static_cast<std::streamsize>(junk.size()));
  struct Case {
    const char* name;
    std::wstring path;
    std::vector<uint8_t> bytes;
    int attempts;
  };
  const Case cases[] = {
      {"embedded bytes that do not decode",
       L"C:\\music\\junk-" + std::to_wstring(GetCurrentProcessId()) + L".mp3", junk, 1},
      {"a file in place that does not decode", junkFile, {}, 1},
      {"a missing file", L"C:\\no such folder\\none.mp3", {}, 1},
      {"no path", L"", {}, 0},
      {"a network path", L"\\\\server\\share\\x.mp3", {}, 0},
      {"a device", L"C:\\music\\COM1", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DS_MP3_Constructor object;
    object.source.SetName(c.path);
    object.source.SetBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    HoldTimeline(object, kTimingContinuous, kTimelineOn);
    std::unique_ptr<DS_ABObj> run(object.CreateRenderObject());
    for (int frame = 0; frame < 10; ++frame) run->Update(0);
    const DS_MP3_Constructor& played = PlayedMp3(static_cast<DS_Sound&>(*run));
    ASSERT_NE(played.Graph(), nullptr);
    EXPECT_EQ(played.Graph()->RenderAttempts(), c.attempts);
    EXPECT_EQ(played.lengthHundredths, 0);
  }
}

// Embedded bytes always play from the object's own copy, even where a file of the stored
// name exists; without bytes the stored file plays where it is.
TEST(Mp3ObjectTest, EmbeddedBytesPlayFromTheObjectsOwnCopy) {
  ScratchFolder folder(L"mp3");
  const std::wstring stored = folder.path() + OwnFileName(L"tone");
  const std::vector<uint8_t> tone = WavTone(0.5f, 440);
  std::ofstream(stored.c_str(), std::ios::binary)
      .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size()));

  DS_MP3_Constructor embedded;
  embedded.source.SetName(stored);
  embedded.source.SetBytes(tone.data(), static_cast<uint32_t>(tone.size()));
  std::unique_ptr<DS_ABObj> copy(embedded.CreateRenderObject());
  copy->SetEnabled(true);
  const std::wstring copied = PlayedMp3(static_cast<DS_Sound&>(*copy)).PlayedPath();
  EXPECT_NE(copied, stored);
  EXPECT_EQ(copied.rfind(TempFolder(), 0), 0u);
  EXPECT_TRUE(PathFileExistsW(copied.c_str()));

  DS_MP3_Constructor inPlace;
  inPlace.source.SetName(stored);
  std::unique_ptr<DS_ABObj> original(inPlace.CreateRenderObject());
  original->SetEnabled(true);
  EXPECT_EQ(PlayedMp3(static_cast<DS_Sound&>(*original)).PlayedPath(), stored);
  EXPECT_EQ(PlayedMp3(static_cast<DS_Sound&>(*original)).lengthHundredths, 0);  // under a second

  copy.reset();
  original.reset();
  EXPECT_FALSE(PathFileExistsW(copied.c_str()));
  EXPECT_TRUE(PathFileExistsW(stored.c_str()));  // not the object's to delete
}

// ---- opening ahead ----------------------------------------------------------------------------

TEST(SoundOpenerTest, AJobRunsOnceWhereverItIsFinished) {
  {
    SoundOpener opener;
    EXPECT_EQ(SoundOpener::Current(), &opener);
    const DWORD main = GetCurrentThreadId();
    DWORD firstThread = 0, secondThread = 0, restartThread = 0;
    int dropped = 0, abandoned = 0;
    // Held until the opener has come past them.
    std::shared_ptr<SoundOpener::Job> first, third;
    {
      LaneHold hold(opener, SoundOpener::Lane::kOpening);
      ASSERT_TRUE(hold.Started());
      first = opener.Queue([&] { firstThread = GetCurrentThreadId(); });
      const auto second = opener.Queue([&] { secondThread = GetCurrentThreadId(); });
      third = opener.Queue([&] { ++dropped; });
      opener.Queue([&] { ++abandoned; });  // nobody holds it
      second->Finish();
      EXPECT_EQ(secondThread, main) << "a job not yet begun runs where it is finished";
      third->Drop();
      // The restart lane does not wait behind the opening lane.
      const auto restart =
          opener.Queue([&] { restartThread = GetCurrentThreadId(); }, SoundOpener::Lane::kRestart);
      EXPECT_TRUE(DoneByTheOpener(*restart));
      EXPECT_NE(restartThread, main);
      EXPECT_FALSE(first->Done());
    }
    // The jobs behind the hold, done by the opener in turn.
    const auto last = opener.Queue([] {});
    ASSERT_TRUE(DoneByTheOpener(*last));
    EXPECT_TRUE(first->Done());
    EXPECT_NE(firstThread, 0u);
    EXPECT_NE(firstThread, main);
    EXPECT_EQ(dropped, 0) << "a dropped job never runs";
    EXPECT_EQ(abandoned, 0) << "a job nobody holds never runs";
  }
  EXPECT_EQ(SoundOpener::Current(), nullptr) << "no opener runs once it is gone";
}

// ---- sounds opened ahead ----------------------------------------------------------------------

// What reaches a probed sound, kept apart from it so that it can be read after the sound is
// gone.
struct OpeningProbe {
  OpeningProbe() = default;
  OpeningProbe(const OpeningProbe&) = delete;
  ~OpeningProbe() {
    for (HANDLE event : {started, go, destroyed}) CloseHandle(event);
  }

  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE destroyed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> opening{false};
  std::atomic<int> opened{0};
  std::atomic<int> stops{0};
  std::atomic<int> stopsWhileOpening{0};
  std::atomic<bool> destroyedWhileOpening{false};
};

// A sound that opens when needed, whose opening waits until the test lets it go.
class ProbedSound final : public DS_Sound_Ctrl {
 public:
  explicit ProbedSound(OpeningProbe& probe) : probe_(probe) {}
  ~ProbedSound() override {
    if (probe_.opening) probe_.destroyedWhileOpening = true;
    SetEvent(probe_.destroyed);
  }

  void Open() override { OpenOffThread(); }
  bool OpensWhenNeeded() const override { return true; }
  void OpenOffThread() override {
    // Touches nothing of the object after the wait: a fault may have destroyed it by then.
    OpeningProbe& probe = probe_;
    probe.opening = true;
    SetEvent(probe.started);
    WaitForSingleObject(probe.go, 20000);
    ++probe.opened;
    probe.opening = false;
  }
  void Stop() override {
    ++probe_.stops;
    if (probe_.opening) ++probe_.stopsWhileOpening;
  }
  void Update(float) override {}
  DS_Sound_Ctrl* Clone() const override { return new ProbedSound(probe_); }

 private:
  OpeningProbe& probe_;
};

TEST(SoundAheadTest, DisablingLeavesAnOpeningAloneAndStopsTheSoundOnceItIsTaken) {
  SoundOpener opener;
  OpeningProbe probe;
  DS_Sound sound(new ProbedSound(probe));
  sound.OpenAhead();
  ASSERT_EQ(WaitForSingleObject(probe.started, 20000), WAIT_OBJECT_0);
  sound.SetEnabled(false);  // while the opener is opening it
  EXPECT_EQ(probe.stopsWhileOpening, 0) << "the graph being built is the opener's";
  SetEvent(probe.go);
  ASSERT_TRUE(OpenedByTheOpener(sound));

  sound.SetEnabled(true);  // takes the opening
  EXPECT_TRUE(sound.IsOpen());
  EXPECT_FALSE(sound.OpeningAhead());
  const int stops = probe.stops;
  sound.SetEnabled(false);
  EXPECT_EQ(probe.stops, stops + 1) << "a sound taken from the opener stops when its slide is left";
  EXPECT_EQ(probe.opened, 1);
}

TEST(SoundAheadTest, ASoundDestroyedWhileItsOpeningWaitsOrRunsIsNotOpenedAfterwards) {
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "running" : "waiting");
    SoundOpener opener;
    OpeningProbe probe;
    auto sound = std::make_unique<DS_Sound>(new ProbedSound(probe));
    if (!running) {
      LaneHold hold(opener, SoundOpener::Lane::kOpening);
      ASSERT_TRUE(hold.Started());
      sound->OpenAhead();
      sound.reset();
      SetEvent(probe.go);
    } else {
      sound->OpenAhead();
      ASSERT_EQ(WaitForSingleObject(probe.started, 20000), WAIT_OBJECT_0);
      // Destroyed on a thread of its own: the destruction waits for the opening.
      std::thread destroying([&] { sound.reset(); });
      // The opening goes on until the sound is gone or a second has passed.
      WaitForSingleObject(probe.destroyed, 1000);
      SetEvent(probe.go);
      destroying.join();
    }
    ASSERT_TRUE(DoneByTheOpener(*opener.Queue([] {})));
    EXPECT_FALSE(probe.destroyedWhileOpening) << "the sound went while the opener was opening it";
    EXPECT_EQ(probe.opened, running ? 1 : 0);
  }
}

// The opener's threads enter COM themselves: a graph made there and let go on the player's
// thread leaves that thread in its apartment.
TEST(Mp3ObjectTest, ASoundOpenedAheadLeavesThePlayersThreadInItsApartment) {
  HRESULT entered = E_FAIL, again = E_FAIL;
  bool opened = false;
  // The player's thread, entering COM once.
  std::thread player([&] {
    entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
      SoundOpener opener;
      auto persistent = Mp3Object(L"apartment", 0.5f);
      std::unique_ptr<DS_ABObj> run(persistent->CreateRenderObject());
      auto& sound = static_cast<DS_Sound&>(*run);
      sound.OpenAhead();
      opened = OpenedByTheOpener(sound) && PlayedMp3(sound).Graph()->Rendered();
      run->SetEnabled(true);
    }
    again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(again)) CoUninitialize();
    if (SUCCEEDED(entered)) CoUninitialize();
  });
  player.join();
  EXPECT_EQ(entered, S_OK);
  EXPECT_TRUE(opened);
  EXPECT_EQ(again, S_FALSE) << "the thread is still in its apartment";
}

TEST(Mp3ObjectTest, OpenedAheadTheSoundIsTakenAsOpenedAndItsTimingChangesOnlyThen) {
  SoundOpener opener;
  auto persistent = Mp3Object(L"ahead", 1.3f);
  std::unique_ptr<DS_ABObj> run(persistent->CreateRenderObject());
  auto& sound = static_cast<DS_Sound&>(*run);
  const DS_MP3_Constructor& played = PlayedMp3(sound);
  sound.OpenAhead();
  ASSERT_TRUE(OpenedByTheOpener(sound));
  const MusicGraph* graph = played.Graph();
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(played.lengthHundredths, 0);
  EXPECT_FALSE(sound.IsOpen());
  run->SetEnabled(true);
  EXPECT_TRUE(sound.IsOpen());
  EXPECT_EQ(played.Graph(), graph);
  EXPECT_EQ(played.lengthHundredths, 100);
  EXPECT_EQ(GraphState(played), State_Stopped);
}

}  // namespace
