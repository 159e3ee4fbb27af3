/*
 * Tests the playback side of stored music: reading and saving a track record, extracting embedded
 * tracks to files in the temporary folder, the playlist that advances tracks and sets volumes on a
 * music graph, and one run with real audio. Extraction names the file after the last part of the
 * stored path and numbers names that clash. Each created file lives only as long as its track. The
 * playlist is driven through RecordingGraph, which logs every play and volume call and reaches the
 * real graph only when playForReal is set.
 */
#include <gtest/gtest.h>
#include <shlwapi.h>
#include <windows.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "player/audio/audio_file.h"
#include "player/audio/music_graph.h"
#include "player/audio/music_playlist.h"
#include "player/document/project_loader.h"
#include "project_fixture.h"
#include "slide_probe.h"
#include "support/gfx/test_window.h"
#include "support/scratch_folder.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

// GetTempPathW returns the folder with a trailing backslash, so callers append a file name
// directly.
std::wstring TempFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  return folder;
}

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> FileBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::wstring& path) { return PathFileExistsW(path.c_str()) != FALSE; }

// A name no other test or run uses.
std::wstring UniqueStem(const wchar_t* what) {
  return std::wstring(what) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount());
}

// Builds an unsaved track whose data carries the given stored path and bytes. The default volume
// of 100 reads back as a scale of 1.0.
std::unique_ptr<DS_AudioFile> Track(const std::wstring& path, std::vector<uint8_t> bytes,
                                    unsigned int volume = 100) {
  auto track = std::make_unique<DS_AudioFile>();
  track->data.SetName(path);
  track->data.SetBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  track->volumeScale.Set(volume);
  return track;
}

// ---- the stored track -----------------------------------------------------------------------

using AudioFileArchiveTest = BothModesTest;

TEST_P(AudioFileArchiveTest, ReadsBothVersionsAndSavesVersionTwo) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    ArchiveWriter w;
    w.Block(L"DS_AudioFile", version).WString(L"theme").NamedBuffer(L"C:\\m\\theme.mp3", {7, 8, 9});
    // Version 2 adds the volume: 40 reads back as 0.4, while a version-1 record leaves the scale
    // at 1.0.
    if (version >= 2) w.UInt(40);
    TestArchive& a = Open(w);
    std::unique_ptr<DS_AudioFile> track = ReadAudioFile(a.archive());
    EXPECT_EQ(track->name, L"theme");
    EXPECT_EQ(track->Path(), L"C:\\m\\theme.mp3");
    EXPECT_EQ(track->data.Size(), 3u);
    EXPECT_FLOAT_EQ(track->volumeScale.ScaledValue(), version >= 2 ? 0.4f : 1.0f);
    EXPECT_FALSE(a.stream().Ended());
    if (version == 2) {
      // Only version 2 is compared byte for byte, because saving writes version 2.
      EXPECT_EQ(SavedBytes(*track), w.bytes());
    }
  }
}

INSTANTIATE_BOTH_MODES(AudioFileArchiveTest);

// ---- temporary files ------------------------------------------------------------------------

TEST(ExtractAudioTest, EachEmbeddedTrackGetsAFileOfItsOwnThatOnlyItDeletes) {
  const std::wstring stem = UniqueStem(L"track");
  const std::vector<uint8_t> bytes = {1, 2, 3, 4};
  // Someone else's file of that name in the temporary folder stays as it is.
  const std::wstring foreign = TempFolder() + stem + L".wav";
  { std::ofstream(foreign.c_str(), std::ios::binary) << "foreign"; }

  auto a = Track(L"C:\\no such folder\\" + stem + L".wav", bytes);
  auto b = Track(L"D:\\elsewhere\\" + stem + L".wav", {5, 6});
  ExtractAudioToTempFile(*a);
  ExtractAudioToTempFile(*b);
  // The foreign file already holds the plain name, so the first numbered name, " (2)", goes to a
  // and " (3)" to b. Neither track's own folder is used.
  EXPECT_EQ(a->Path(), TempFolder() + stem + L" (2).wav");  // the extension is kept
  EXPECT_EQ(b->Path(), TempFolder() + stem + L" (3).wav");
  EXPECT_TRUE(a->data.Empty());
  EXPECT_EQ(FileBytes(a->Path()), bytes);
  EXPECT_EQ(FileBytes(b->Path()), (std::vector<uint8_t>{5, 6}));
  EXPECT_EQ(FileBytes(foreign), (std::vector<uint8_t>{'f', 'o', 'r', 'e', 'i', 'g', 'n'}));

  const std::wstring aPath = a->Path();
  // Destroying a track deletes only the file made for it; b's file and the foreign one stay.
  a.reset();
  EXPECT_FALSE(Exists(aPath));
  EXPECT_TRUE(Exists(b->Path()));
  EXPECT_TRUE(Exists(foreign));
  b.reset();
  DeleteFileW(foreign.c_str());
}

TEST(ExtractAudioTest, AnExistingFileIsPlayedFromWhereItIsAndKept) {
  ScratchFolder folder(L"audio");
  const std::wstring path = folder.path() + L"here.wav";
  { std::ofstream(path.c_str(), std::ios::binary) << "x"; }
  {
    auto track = Track(path, {1, 2, 3});
    ExtractAudioToTempFile(*track);
    // A stored path that exists is played in place, and the embedded bytes are still dropped.
    EXPECT_EQ(track->Path(), path);
    EXPECT_TRUE(track->data.Empty());
  }
  EXPECT_TRUE(Exists(path));
}

TEST(ExtractAudioTest, StoredNamesCannotLeaveTheTemporaryFolder) {
  const std::wstring stem = UniqueStem(L"unsafe");
  struct Case {
    std::wstring stored;
    std::wstring written;  // empty: nothing is written and the track keeps its bytes
  };
  // Only the last part of the stored path is used: parent steps and a server share are dropped,
  // and trailing dots and spaces are cut. A name with a colon, a name that is only "..", and an
  // empty name are refused. In those cases the track keeps its bytes and its stored path.
  const Case cases[] = {
      {L"..\\..\\" + stem + L".wav", TempFolder() + stem + L".wav"},
      {L"\\\\server\\share\\" + stem + L"n.wav", TempFolder() + stem + L"n.wav"},
      {L"C:\\music\\" + stem + L"s.wav. . ", TempFolder() + stem + L"s.wav"},
      {L"C:\\music\\x:" + stem + L".wav", L""},
      {L"C:\\music\\..", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored.begin(), c.stored.end()));
    auto track = Track(c.stored, {9});
    ExtractAudioToTempFile(*track);
    if (c.written.empty()) {
      EXPECT_EQ(track->Path(), c.stored);
      EXPECT_EQ(track->data.Size(), 1u);
    } else {
      EXPECT_EQ(track->Path(), c.written);
      EXPECT_EQ(FileBytes(c.written), std::vector<uint8_t>{9});
    }
  }
}

// More than a thousand tracks of one name each get a file of their own. The next number of
// a name is remembered: a later copy does not search from the first number again.
TEST(ExtractAudioTest, TracksPastAThousandOfOneNameStillGetTheirFiles) {
  constexpr int kTracks = 1005;
  const std::wstring stem = UniqueStem(L"many");
  std::vector<std::unique_ptr<DS_AudioFile>> tracks;
  for (int i = 0; i < kTracks; ++i) {
    tracks.push_back(Track(L"C:\\music\\" + stem + L".mp3", {static_cast<uint8_t>(i)}));
    ExtractAudioToTempFile(*tracks.back());
  }
  // The first copy takes the plain name, and copy i after it takes " (i + 1)". Index 999 gets
  // 1000, and index 1004, the last of 1005, gets 1005.
  EXPECT_EQ(tracks[0]->Path(), TempFolder() + stem + L".mp3");
  EXPECT_EQ(tracks[999]->Path(), TempFolder() + stem + L" (1000).mp3");
  EXPECT_EQ(tracks[kTracks - 1]->Path(), TempFolder() + stem + L" (1005).mp3");
  EXPECT_EQ(FileBytes(tracks[kTracks - 1]->Path()), std::vector<uint8_t>{static_cast<uint8_t>(kTracks - 1)});
  // A copy that went leaves its number free, yet the next copy takes the next number.
  tracks[3].reset();
  auto later = Track(L"D:\\other\\" + stem + L".mp3", {7});
  ExtractAudioToTempFile(*later);
  // Track 3's file, " (4)", is gone, yet the remembered next number, 1006, is used instead of a
  // search from the start.
  EXPECT_EQ(later->Path(), TempFolder() + stem + L" (1006).mp3");
}

// ---- the playlist ---------------------------------------------------------------------------

// A graph that plays nothing and records what it is asked.
class RecordingGraph : public MusicGraph {
 public:
  void Play(const qxi_string& path) override {
    calls.push_back(L"play " + path);
    if (playForReal) MusicGraph::Play(path);
  }
  bool PutVolume(long value) override {
    calls.push_back(L"volume " + std::to_wstring(value));
    // Without the real graph, every volume is reported as accepted.
    return playForReal ? MusicGraph::PutVolume(value) : true;
  }
  std::vector<std::wstring> calls;
  bool playForReal = false;
};

using Calls = std::vector<std::wstring>;

TEST(MusicPlaylistTest, PlaysTracksInTurnAtTheirVolumes) {
  RecordingGraph graph;
  MusicPlaylist playlist(&graph);
  std::vector<DS_SafePtr<DS_AudioFile>> tracks;
  tracks.emplace_back(Track(L"1", {}, 100).release());
  tracks.emplace_back(Track(L"2", {}, 50).release());
  playlist.Bind(tracks);
  playlist.SetVolume(100, false);
  // Binding starts track 1 and ends at -10000. The final 0 comes from SetVolume(100, false) on a
  // track of scale 1.0.
  EXPECT_EQ(graph.calls, (Calls{L"play 1", L"volume 0", L"volume -10000", L"volume 0"}));
  graph.calls.clear();
  playlist.OnMediaEvent(2);  // not EC_COMPLETE
  playlist.OnMediaEvent(EC_COMPLETE);
  playlist.SetVolume(100, true);
  playlist.OnMediaEvent(EC_COMPLETE);  // muting lasts until the next track
  playlist.SetVolume(50, false);
  // Trace: completion plays track 2 at 100 x 0.5 = 50, giving -2000. Muting gives -10000. The next
  // completion wraps to track 1, unmuted at 0. Volume 50 on scale 1.0 gives -2000. Event code 2
  // adds nothing.
  EXPECT_EQ(graph.calls,
            (Calls{L"play 2", L"volume -2000", L"volume -10000", L"play 1", L"volume 0", L"volume -2000"}));
}

TEST(MusicPlaylistTest, EmptyPlaylistPlaysNothing) {
  RecordingGraph graph;
  MusicPlaylist playlist(&graph);
  playlist.Bind({});
  playlist.OnMediaEvent(EC_COMPLETE);
  // With no tracks, binding still sets the silent value, and a completion plays nothing.
  EXPECT_EQ(graph.calls, (Calls{L"volume -10000"}));
}

TEST(MusicPlaylistTest, VolumeValuesStayInTheRangeTheGraphTakes) {
  struct Case {
    int volume;
    float scale;
    long value;
  };
  // The cases follow (trunc(volume x scale) - 100) x 40, held within -10000 to 0, the range
  // DirectShow's IBasicAudio volume takes. For example, 75 x 0.33 = 24.75 truncates to 24, giving
  // -76 x 40 = -3040. A product above 100 gives 0; a negative volume, a negative scale or NaN
  // gives -10000.
  const Case cases[] = {
      {100, 1.0f, 0},       {50, 1.0f, -2000},    {0, 1.0f, -4000},   {100, 0.5f, -2000},
      {99, 1.0f, -40},      {75, 0.33f, -3040},   {100, 3.0f, 0},     {100, 1e9f, 0},
      {-500, 1.0f, -10000}, {100, -2.0f, -10000}, {100, NAN, -10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.volume) + " x " + std::to_string(c.scale));
    EXPECT_EQ(MusicPlaylist::VolumeValue(c.volume, c.scale), c.value);
  }
}

// ---- real music under Wine --------------------------------------------------------------------

TEST(MusicGraphTest, ProjectMusicIsHeardAndCompletionAdvancesTheTrack) {
  RegisterSlideTestClasses();
  ScratchFolder folder(L"music");
  const std::wstring project = folder.path() + L"music.qxp";
  {
    // Two embedded WAV tones, the second at volume 50, stored under C:\tracks names. The assertion
    // below checks that loading extracted the first one into the temporary folder.
    const std::vector<uint8_t> bytes = ProjectBytes(
        {{}}, {{L"low", L"C:\\tracks\\" + UniqueStem(L"low") + L".wav", WavTone(0.4f, 440), 100},
               {L"high", L"C:\\tracks\\" + UniqueStem(L"high") + L".wav", WavTone(0.4f, 880), 50}});
    std::ofstream(project.c_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::unique_ptr<DS_SlideShow_Light> show = LoadProjectFile(project);
  ASSERT_EQ(show->soundTracks.size(), 2u);

  // The capture starts empty, so that all it holds afterwards was played here.
  const std::wstring capture = CaptureFile();
  ASSERT_FALSE(capture.empty()) << "no capture file: run through scripts/wine-run";
  { std::ofstream(capture.c_str(), std::ios::binary | std::ios::trunc); }
  TestWindow window(64, 32);
  RecordingGraph graph;
  graph.playForReal = true;
  ASSERT_TRUE(graph.Init(window.handle()));
  MusicPlaylist playlist(&graph);
  playlist.Bind(show->soundTracks);
  playlist.SetVolume(100, false);
  const std::wstring first = show->soundTracks[0]->Path();
  const std::wstring second = show->soundTracks[1]->Path();
  ASSERT_NE(first.find(TempFolder()), std::wstring::npos);

  // The window's queue carries the graph's events, as the player's message loop sees them.
  int plays = 1;
  const DWORD deadline = GetTickCount() + 10000;
  while (plays < 3 && GetTickCount() < deadline) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == MusicGraph::kEventMessage) {
        // GetEvent returns -1 once the graph's queue is empty, so each event message drains every
        // pending event.
        for (int code = graph.GetEvent(); code != -1; code = graph.GetEvent()) {
          playlist.OnMediaEvent(code);
          if (code == EC_COMPLETE) ++plays;
        }
      } else {
        DispatchMessageW(&message);
      }
    }
    Sleep(10);
  }
  Calls played;
  for (const std::wstring& call : graph.calls)
    if (call.rfind(L"play ", 0) == 0) played.push_back(call);
  // The second completion wraps back to the first track.
  EXPECT_EQ(played, (Calls{L"play " + first, L"play " + second, L"play " + first}));

  // One source filter at a time: the previous track's left the graph.
  int sources = 0;
  ComRef<IEnumFilters> filters;
  ASSERT_TRUE(SUCCEEDED(graph.graph->EnumFilters(filters.Receive())));
  ComRef<IBaseFilter> filter;
  while (filters->Next(1, filter.Receive(), nullptr) == S_OK) {
    FILTER_INFO info{};
    filter->QueryFilterInfo(&info);
    // QueryFilterInfo adds a reference to the graph it reports, and that reference must be
    // released here.
    if (info.pGraph) info.pGraph->Release();
    // Counts the filters whose name equals one of the two track paths.
    if (first == info.achName || second == info.achName) ++sources;
  }
  EXPECT_EQ(sources, 1);
  graph.control->Stop();

  // What the device received is not silence.
  EXPECT_GT(LoudSamples(FileBytes(capture)), 1000);
}

}  // namespace
