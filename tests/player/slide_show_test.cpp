/*
 * Tests `DS_SlideContainer` and `DS_SlideShow_Light` in two groups. The first group reads
 * hand-built archives for each stored version and round-trips through `Save`. The second drives
 * `Advance`, `GoToSlide`, `HitTest`, `Click` and `Draw` against a device. `SlideProbe` objects
 * write what the show asks of them into the fixture's shared log, which lets the order of those
 * calls be checked. A slide runs In + Hold + Out seconds from its start. The fade quad's alpha
 * rises from 0 to 255 across the fade-out and falls back across the next slide's fade-in. The
 * switch to the next slide happens on the first `Advance` past the total.
 */
#include "player/slides/slide_show.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/timing/timelines.h"
#include "light_fixture.h"
#include "player/render/device.h"
#include "project_fixture.h"
#include "slide_probe.h"
#include "support/gfx/device_fixture.h"
#include "support/gfx/lock_recorder.h"
#include "support/test_archive.h"
#include "support/writing_stream.h"

namespace {

using Log = std::vector<std::string>;

// A probe on a manual timeline with loop length 5000, so a slide's legacy duration shows.
std::vector<uint8_t> ManualProbeBytes(int id) {
  // Setting manual timing first is what makes the cast below valid. 5000 is the loop length that a
  // version 6 slide keeps and that older versions overwrite.
  SlideProbe probe(id);
  probe.timing.Set(kTimingManual);
  static_cast<QXI_ManualTimeLine*>(probe.timing.Current())->loopLength.Set(5000);
  return SavedBytes(probe);
}

// Only valid for objects whose current timeline is manual, as every probe from `ManualProbeBytes`
// is.
unsigned int LoopLength(const DS_ABObj_Constructor* object) {
  return static_cast<const QXI_ManualTimeLine*>(object->timing.Current())->loopLength.Value();
}

// ---- stored forms -------------------------------------------------------------------------

class SlideArchiveTest : public BothModesTest {
 protected:
  // Registration lets the archive build `SlideProbe` and the `DS_2D_Light` renderer from the tags
  // in the stream.
  void SetUp() override { RegisterSlideTestClasses(); }
};

TEST_P(SlideArchiveTest, ReadsEveryVersion) {
  struct Case {
    int version;
    int holdFlag;
    float in, out, hold;
    unsigned int legacy;      // stored for versions 3 to 5
    unsigned int loopLength;  // what the object's timeline ends up with
    size_t secondObjects;
  };
  // Loop lengths traced from the stored 5000. Versions 1 and 2 have no legacy field, so it becomes
  // 1000. Version 3 stores 7 seconds, which becomes 700. Versions 4 and 5 keep 7 as stored.
  // Version 6 leaves the probe's own 5000 alone.
  const Case cases[] = {
      {1, 0, 2.5f, 0.75f, 12.0f, 0, 1000, 0},  // hundredths, no legacy duration: 1000
      {2, 0, 2.5f, 0.75f, 12.0f, 0, 1000, 1},
      {3, 0, 2.5f, 0.75f, 12.0f, 7, 700, 1},  // version 3 stores the duration in seconds
      {4, 0, 2.5f, 0.75f, 12.0f, 7, 7, 1},
      {5, 1, 2.5f, 0.75f, 12.0f, 7, 7, 1},
      {6, 1, 2.5f, 0.75f, 12.0f, 0, 5000, 1},  // the object's own setting stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    ArchiveWriter w;
    // From version 5 a hold flag comes first and the fade times are floats. Older versions store
    // three unsigned hundredths, so 250, 75 and 1200 read as 2.5, 0.75 and 12.
    if (c.version >= 5) {
      w.Long(c.holdFlag).Float(c.in).Float(c.out).Float(c.hold);
    } else {
      w.UInt(250).UInt(75).UInt(1200);
    }
    w.Long(3).WString(L"intro");
    // Only versions 3 to 5 carry the legacy duration between the name and the renderer block.
    if (c.version >= 3 && c.version <= 5) w.UInt(c.legacy);
    w.Block(L"DS_2D_Light", 1).Int(1).Bytes(ManualProbeBytes(1));
    // The second object list, with its own count, exists only from version 2.
    if (c.version >= 2) w.Int(1).Bytes(ManualProbeBytes(2));
    // The sentinel proves `Load` consumed exactly the slide's bytes and nothing past them.
    w.Int(0x5EED);  // what follows the slide stays unread

    TestArchive& a = Open(w);
    DS_SlideContainer slide;
    slide.Load(a.archive(), c.version);
    EXPECT_EQ(slide.holdFlag.Value(), c.holdFlag);
    EXPECT_FLOAT_EQ(slide.fadeIn.Value(), c.in);
    EXPECT_FLOAT_EQ(slide.fadeOut.Value(), c.out);
    EXPECT_FLOAT_EQ(slide.hold.Value(), c.hold);
    EXPECT_EQ(slide.fifth.Value(), 3);
    EXPECT_EQ(slide.name.Value(), L"intro");
    EXPECT_TRUE(slide.renderer);
    ASSERT_EQ(slide.loadedConstructors.size(), 1u);
    EXPECT_EQ(LoopLength(slide.loadedConstructors.front()), c.loopLength);
    EXPECT_EQ(slide.secondLoadedConstructors.size(), c.secondObjects);
    int next = 0;
    a.stream().ReadInt(next);
    EXPECT_EQ(next, 0x5EED);
  }
}

TEST_P(SlideArchiveTest, ShowReadsSlidesTracksAndOption) {
  struct Case {
    int version;
    int option;
  };
  // Version 1 stores no option, so the show keeps 1. From version 2 the Long after the tracks is
  // read, giving 7. The track's stored 50 comes back as a volume scale of 0.5.
  for (const Case c : {Case{1, 1}, Case{2, 7}}) {
    SCOPED_TRACE(c.version);
    ArchiveWriter w;
    w.Int(2);
    SlideBlock(w, {1, 1, 10, 0, L"a", {1}});
    SlideBlock(w, {1, 1, 10, 0, L"b", {}});
    w.Int(1);
    TrackBlock(w, {L"song", L"C:\\music\\song.wav", {1, 2, 3}, 50});
    if (c.version >= 2) w.Long(7);
    TestArchive& a = Open(w);
    DS_SlideShow_Light show;
    show.Load(a.archive(), c.version);
    ASSERT_EQ(show.slides.size(), 2u);
    EXPECT_EQ(show.slides[1]->name.Value(), L"b");
    ASSERT_EQ(show.soundTracks.size(), 1u);
    EXPECT_EQ(show.soundTracks[0]->data.Size(), 3u);
    EXPECT_FLOAT_EQ(show.soundTracks[0]->volumeScale.ScaledValue(), 0.5f);
    EXPECT_EQ(show.option.Value(), c.option);
    EXPECT_FALSE(a.stream().Ended());
  }
}

TEST_P(SlideArchiveTest, UnknownSlideTagEndsTheShow) {
  ArchiveWriter w;
  w.Int(3);
  SlideBlock(w, {});
  // Three slides are announced, but the second has an unregistered tag. The show keeps a null
  // entry for it, the third slide is not added, and the stream reports that it ended.
  w.Block(L"DS_SlideContainerX", 6).Int(1);
  SlideBlock(w, {});
  TestArchive& a = Open(w);
  DS_SlideShow_Light show;
  show.Load(a.archive(), 2);
  ASSERT_EQ(show.slides.size(), 2u);
  EXPECT_TRUE(show.slides[0]);
  EXPECT_FALSE(show.slides[1]);
  EXPECT_TRUE(a.stream().Ended());
}

TEST_P(SlideArchiveTest, SavedSlideReadsBackAsVersionSix) {
  DS_SlideContainer slide;
  slide.holdFlag.Set(1);
  slide.fadeIn.Set(0.25f);
  slide.fadeOut.Set(2.5f);
  slide.hold.Set(4.0f);
  slide.fifth.Set(9);
  slide.name.Set(L"end");
  slide.renderer = DS_SafePtr<DS_2D_Light>(new DS_2D_Light);
  slide.loadedConstructors.push_back(new SlideProbe(4));
  slide.loadedConstructors.push_back(new SlideProbe(5));
  slide.secondLoadedConstructors.push_back(new SlideProbe(6));
  // After this call the probes live in `objects` and `loadedConstructors` is empty, yet the
  // read-back below still finds both probes and the second list.
  slide.BuildRenderObjects();
  EXPECT_TRUE(slide.loadedConstructors.empty());

  TestArchive& a = Open(ArchiveWriter().Bytes(SavedBytes(slide)));
  // Reads the class tag and version that `Save` wrote and builds the slide from them, so no
  // version is passed by hand here.
  std::unique_ptr<DS_SlideContainer> read = DS_SlideContainer::ReadByClassName(a.archive());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->holdFlag.Value(), 1);
  EXPECT_FLOAT_EQ(read->fadeIn.Value(), 0.25f);
  EXPECT_FLOAT_EQ(read->fadeOut.Value(), 2.5f);
  EXPECT_FLOAT_EQ(read->hold.Value(), 4.0f);
  EXPECT_EQ(read->fifth.Value(), 9);
  EXPECT_EQ(read->name.Value(), L"end");
  EXPECT_TRUE(read->renderer);
  ASSERT_EQ(read->loadedConstructors.size(), 2u);
  EXPECT_EQ(static_cast<SlideProbe*>(read->loadedConstructors.back())->id, 5);
  ASSERT_EQ(read->secondLoadedConstructors.size(), 1u);
  EXPECT_EQ(static_cast<SlideProbe*>(read->secondLoadedConstructors.front())->id, 6);
  EXPECT_FALSE(a.stream().Ended());
}

TEST_P(SlideArchiveTest, SavedShowCountsWhatItWritesAndGivesARendererToEverySlide) {
  // Empty holders in every list, and a slide without a renderer.
  DS_SlideShow_Light show;
  show.slides.emplace_back(nullptr);
  show.slides.emplace_back(new DS_SlideContainer);
  show.slides.back()->name.Set(L"bare");
  show.slides.back()->loadedConstructors.push_back(new SlideProbe(7));
  show.slides.back()->BuildRenderObjects();
  show.slides.back()->objects.insert(show.slides.back()->objects.begin(), DS_SafePtr<QXI_RenderObj>(nullptr));
  show.slides.back()->secondObjects.emplace_back(nullptr);
  show.slides.emplace_back(nullptr);
  show.soundTracks.emplace_back(nullptr);
  show.soundTracks.emplace_back(new DS_AudioFile);
  show.soundTracks.back()->name = L"tune";
  show.option.Set(4);

  // The tag and version are read by hand because `Load` takes the version as an argument. The
  // trailing sentinel checks that `Load` stops where `Save`'s bytes end.
  TestArchive& a = Open(ArchiveWriter().Bytes(SavedBytes(show)).Int(0x5EED));
  qxi_string tag;
  int version = 0;
  a.stream().ReadWString(tag);
  a.stream().ReadInt(version);
  DS_SlideShow_Light read;
  read.Load(a.archive(), version);
  // One slide and one track come back, so the written counts skip every null holder. The slide
  // also gets a renderer even though it was saved without one.
  ASSERT_EQ(read.slides.size(), 1u);
  ASSERT_TRUE(read.slides[0]);
  EXPECT_EQ(read.slides[0]->name.Value(), L"bare");
  EXPECT_TRUE(read.slides[0]->renderer);
  ASSERT_EQ(read.slides[0]->loadedConstructors.size(), 1u);
  EXPECT_EQ(static_cast<SlideProbe*>(read.slides[0]->loadedConstructors.front())->id, 7);
  EXPECT_TRUE(read.slides[0]->secondLoadedConstructors.empty());
  ASSERT_EQ(read.soundTracks.size(), 1u);
  EXPECT_EQ(read.soundTracks[0]->name, L"tune");
  EXPECT_EQ(read.option.Value(), 4);
  int next = 0;
  a.stream().ReadInt(next);
  EXPECT_EQ(next, 0x5EED);
}

INSTANTIATE_BOTH_MODES(SlideArchiveTest);

// ---- the show's frames --------------------------------------------------------------------

class SlideShowTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    RegisterSlideTestClasses();
  }

  // Probes log into the fixture's `log`. `BuildRenderObjects` runs before the slide joins the
  // show, and the show then holds the slide. The returned reference is only good until `NewShow`
  // replaces the show.
  DS_SlideContainer& AddSlide(float in, float hold, float out, std::vector<int> probes = {}) {
    auto* slide = new DS_SlideContainer;
    slide->fadeIn.Set(in);
    slide->hold.Set(hold);
    slide->fadeOut.Set(out);
    for (int id : probes) {
      auto* probe = new SlideProbe(id);
      probe->log = &log;
      slide->loadedConstructors.push_back(probe);
    }
    slide->BuildRenderObjects();
    show->slides.emplace_back(slide);
    return *slide;
  }

  // Returns -1 when the current slide matches no entry, which includes the case where no slide is
  // current.
  int CurrentIndex() const {
    for (size_t i = 0; i < show->slides.size(); ++i)
      if (show->slides[i] == show->currentSlide) return static_cast<int>(i);
    return -1;
  }

  // The fade quad's alpha byte, the same at all four corners.
  int FadeAlpha() {
    // Returns -1 when there is no quad or buffer, or when a read-only lock fails. Returns -2 when
    // the corners disagree. Otherwise returns the alpha, 0 to 255.
    if (!show->fadeQuad || !show->fadeQuad->VertexBuffer()) return -1;
    DX_V::TPC* v = nullptr;
    if (FAILED(show->fadeQuad->VertexBuffer()->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_READONLY)))
      return -1;
    const int alpha = static_cast<int>(v[0].colour >> 24);
    const bool same = (v[1].colour >> 24) == static_cast<uint32_t>(alpha) &&
                      (v[2].colour >> 24) == static_cast<uint32_t>(alpha) &&
                      (v[3].colour >> 24) == static_cast<uint32_t>(alpha);
    show->fadeQuad->VertexBuffer()->Unlock();
    return same ? alpha : -2;
  }

  bool Logged(const std::string& entry) const {
    for (const std::string& e : log)
      if (e == entry) return true;
    return false;
  }

  void NewShow() { show = std::make_unique<DS_SlideShow_Light>(); }

  Log log;
  std::unique_ptr<DS_SlideShow_Light> show = std::make_unique<DS_SlideShow_Light>();
};

TEST_F(SlideShowTest, FadesAndSwitchesAtExactTimes) {
  AddSlide(1.0f, 10.0f, 1.0f, {1});
  AddSlide(0.5f, 1.0f, 0.5f, {2});
  AddSlide(0.5f, 1.0f, 0.5f);
  struct Step {
    float time;
    int slide;
    int next;
    int alpha;
  };
  // Traced for slide 0 (In 1, Hold 10, Out 1): its start is 99. At 110.5, e = 11.5 is half of Out,
  // giving 127. At 111.0, e = 12 equals the total, so no switch happens. The switch comes at
  // 111.25, and that time becomes slide 1's start with alpha 255. Slide 1's total of 2 is reached
  // exactly at 113.25, so the switch to slide 2 comes at 113.5.
  const Step steps[] = {
      {100.0f, 0, 1, 0},     // the first slide starts fully shown: start = t - In
      {109.5f, 0, 1, 0},     // e = 10.5, held
      {110.5f, 0, 1, 127},   // e = 11.5, half faded out
      {111.0f, 0, 1, 255},   // e = 12 = In + Hold + Out: not yet
      {111.25f, 1, 2, 255},  // the first frame past it switches; the new slide fades in
      {111.5f, 1, 2, 127},   // e = 0.25 of In 0.5
      {113.25f, 1, 2, 255},  // e = 2 exactly
      {113.5f, 2, 0, 255},   // the last slide: the next is the first
      {115.75f, 0, 1, 255},  // after the last comes the first, with its fade-in
      {116.25f, 0, 1, 127},  // e = 0.5 of In 1
      {126.25f, 0, 1, 0},    // e = 10.5
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.time);
    show->Advance(s.time);
    EXPECT_EQ(CurrentIndex(), s.slide);
    EXPECT_EQ(show->nextIndex, s.next);
    EXPECT_EQ(FadeAlpha(), s.alpha);
  }
}

// The fade quad is written only while its alpha changes, once a frame, without waiting for
// the device to finish drawing the last frame's fade.
TEST_F(SlideShowTest, TheFadeQuadIsWrittenOnlyWhileItFades) {
  AddSlide(1.0f, 10.0f, 1.0f);
  AddSlide(1.0f, 10.0f, 1.0f);
  // The first frame fixes the start at 99. Lock counting begins only after this frame.
  show->Advance(100.0f);
  struct Step {
    float time;
    size_t locks;
  };
  // At 110.5 the alpha is 127 and at 110.75 it is 191, so each frame writes once. At 111.5 the
  // show switches, and the new slide starts at 255.
  const Step steps[] = {
      {101.0f, 0},   // held: the alpha stays 0
      {105.0f, 0},   //
      {110.5f, 1},   // fading out
      {110.75f, 1},  //
      {110.75f, 0},  // the same time again: the same alpha
      {111.5f, 1},   // the next slide fades in
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.time);
    // A new recorder is made for each step, so the counts cover one `Advance` only.
    LockRecorder locks(device());
    show->Advance(s.time);
    EXPECT_EQ(locks.LocksOf(show->fadeQuad->VertexBuffer()).size(), s.locks);
    EXPECT_TRUE(locks.NoneWaits());
  }
  EXPECT_EQ(FadeAlpha(), 255);
}

TEST_F(SlideShowTest, SwitchTurnsObjectsOffAndTheNextSlidesOn) {
  AddSlide(1.0f, 10.0f, 1.0f, {1});
  AddSlide(1.0f, 10.0f, 1.0f, {2});
  show->Advance(0.0f);
  EXPECT_TRUE(Logged("restart 1"));
  EXPECT_TRUE(Logged("tick 1"));
  log.clear();
  // The start is -1, so e = 12.5 passes the total of 12. The old slide's objects go off first.
  // Then the new slide is restarted, enabled and updated, all in the same frame.
  show->Advance(11.5f);
  EXPECT_EQ(log, (Log{"off 1", "restart 2", "on 2", "tick 2"}));
}

TEST_F(SlideShowTest, OnlyHoldFlagOneHoldsTheSlide) {
  // Values 2 and -1 count as not holding, the same as 0. Only exactly 1 keeps the slide.
  for (int flag : {1, 2, -1, 0}) {
    SCOPED_TRACE(flag);
    NewShow();
    AddSlide(1.0f, 1.0f, 1.0f).holdFlag.Set(flag);
    AddSlide(1.0f, 1.0f, 1.0f);
    show->Advance(0.0f);
    show->Advance(1.5f);  // e = 2.5, past In + Hold
    // At e = 2.5, a slide that is not held is halfway through its 1-second fade-out, which gives
    // 127.
    EXPECT_EQ(FadeAlpha(), flag == 1 ? 0 : 127);
    show->Advance(500.0f);
    EXPECT_EQ(CurrentIndex(), flag == 1 ? 0 : 1);
    // A slide that is not held has switched by 500. The next slide starts at 500, so its fade-in
    // begins at 255.
    EXPECT_EQ(FadeAlpha(), flag == 1 ? 0 : 255);
  }
}

TEST_F(SlideShowTest, OneSlideNeverFadesOrSwitches) {
  AddSlide(1.0f, 1.0f, 1.0f, {1});
  // Laying the slide out looks for a next slide, which a one-slide show does not have.
  EXPECT_NO_THROW(show->Advance(0.0f));
  log.clear();
  show->Advance(2.5f);
  show->Advance(50.0f);
  EXPECT_EQ(CurrentIndex(), 0);
  EXPECT_EQ(FadeAlpha(), 0);
  // Only updates are logged: with no next slide there is no "off", "restart" or "on", and the
  // alpha stays 0 even far past the total.
  EXPECT_EQ(log, (Log{"tick 1", "tick 1"}));
}

TEST_F(SlideShowTest, GoToSlideFadesInAndIgnoresIndicesOutside) {
  AddSlide(1.0f, 10.0f, 1.0f);
  AddSlide(2.0f, 10.0f, 1.0f);
  AddSlide(2.0f, 10.0f, 1.0f, {3});
  show->Advance(5.0f);
  show->GoToSlide(2);  // the last: the next is the first
  EXPECT_EQ(CurrentIndex(), 2);
  EXPECT_EQ(show->nextIndex, 0);
  EXPECT_TRUE(Logged("on 3"));
  show->Advance(5.0f);
  // The target slide counts from 5. At 6 it is halfway through its 2-second fade-in, which gives
  // 127 below.
  EXPECT_EQ(FadeAlpha(), 255);  // from black
  show->Advance(6.0f);
  EXPECT_EQ(FadeAlpha(), 127);
  // Indices past the end, up to `UINT_MAX`, leave both the current slide and the next index as
  // they were.
  for (unsigned int n : {3u, 100u, UINT_MAX}) {
    show->GoToSlide(n);
    EXPECT_EQ(CurrentIndex(), 2);
    EXPECT_EQ(show->nextIndex, 0);
  }
  show->GoToSlide(0);
  EXPECT_EQ(CurrentIndex(), 0);
  EXPECT_EQ(show->nextIndex, 1);
}

TEST_F(SlideShowTest, HitTestAndClickGoLastToFirst) {
  AddSlide(1.0f, 10.0f, 1.0f, {1, 2, 3});
  show->Advance(0.0f);
  log.clear();
  EXPECT_FALSE(show->HitTest(5, 5));
  log.clear();
  // Objects are numbered in slide order, so `objects[1]` belongs to probe 2. The answer must be
  // set on the owner of that render object, because that owner is the copy the show asks.
  static_cast<SlideProbe*>(static_cast<DS_ABObj*>(show->CurrentSlide()->objects[1].Get())->Owner())
      ->mouseAnswer = 1;
  EXPECT_TRUE(show->HitTest(5, 5));
  // The show keeps asking after a hit, so probe 1 is still asked even though probe 2 already
  // answered.
  EXPECT_EQ(log, (Log{"over 3", "over 2", "over 1"}));  // every object is asked
  log.clear();
  show->Click(5, 5);
  EXPECT_EQ(log, (Log{"click 3", "click 2", "click 1"}));
}

TEST_F(SlideShowTest, ClickSurvivesALinkThatEmptiesTheSlide) {
  DS_SlideContainer& slide = AddSlide(1.0f, 10.0f, 1.0f, {1, 2, 3});
  AddSlide(1.0f, 10.0f, 1.0f);
  show->Advance(0.0f);
  auto* last = static_cast<SlideProbe*>(static_cast<DS_ABObj*>(slide.objects[2].Get())->Owner());
  // Runs inside the click on probe 3. It switches slides, which turns off slide 0's objects, and
  // then empties the list that `Click` is walking.
  last->onClick = [&] {
    show->GoToSlide(1);
    slide.objects.clear();  // as a reload would: the objects go
  };
  log.clear();
  show->Click(1, 1);
  // The "off" entries come in list order and in the middle of the click. Probes 2 and 1 are still
  // clicked after their list has been emptied.
  EXPECT_EQ(log, (Log{"click 3", "off 1", "off 2", "off 3", "click 2", "click 1"}));
  EXPECT_EQ(CurrentIndex(), 1);
}

TEST_F(SlideShowTest, EmptyShowsAndNullEntriesDrawBlackAndAnswerNoHit) {
  struct Case {
    const char* what;
    int slides;       // null slides
    bool nullObject;  // one real slide whose object list holds a null
  };
  for (const Case c :
       {Case{"no slides", 0, false}, Case{"null slides", 2, false}, Case{"null object", 0, true}}) {
    SCOPED_TRACE(c.what);
    NewShow();
    for (int i = 0; i < c.slides; ++i) show->slides.emplace_back(nullptr);
    if (c.nullObject) AddSlide(1.0f, 1.0f, 1.0f, {1}).objects.emplace_back(nullptr);
    for (float t : {0.0f, 1.0f, 50.0f}) show->Advance(t);
    // Clearing to white first means a black result can only come from the show's own drawing.
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    device()->BeginScene();
    show->Draw();
    device()->EndScene();
    // The null-object case has a real slide whose picture can show, so only the other cases check
    // for all black.
    if (!c.nullObject) {
      EXPECT_TRUE(BackBuffer().AllRgb(0x000000));
    }
    EXPECT_FALSE(show->HitTest(1, 1));
    // The remaining calls are run on each empty form too, and none of them may reach a null slide
    // or object.
    show->Click(1, 1);
    show->GoToSlide(0);
    show->ReleaseDeviceObjects();
    show->RestoreRenderStates();
  }
}

// ---- drawing ------------------------------------------------------------------------------

// A light whose effect is on, recording the capture it is asked for.
class EffectLight : public DS_2D_Light {
 public:
  // Reports its effect as on, so the slide takes the offscreen capture path. It counts that
  // capture and keeps the counter it is handed.
  bool IsEffectActive() const override { return true; }
  void BeginOffscreen() override {
    ++begun;
    DS_2D_Light::BeginOffscreen();
  }
  void ComposeTargets(const std::vector<DS_SafePtr<QXI_RenderObj>>& objects, int& counter) override {
    announced = counter;
    DS_2D_Light::ComposeTargets(objects, counter);
  }
  int begun = 0;
  // -1 means `ComposeTargets` was never called.
  int announced = -1;
};

class SlideDrawTest : public LightTest {};

TEST_F(SlideDrawTest, EffectTakesACapturePassOnASlideWithoutObjects) {
  DS_SlideContainer slide;
  auto* effect = new EffectLight;
  slide.renderer = DS_SafePtr<DS_2D_Light>(effect);
  slide.BuildRenderObjects();
  slide.SetRendererMode(1);
  QuadCorners full;
  full.SetFullScreen();
  effect->SetViewRect(full);
  effect->SetRenderStates();
  device()->BeginScene();
  slide.Draw();
  device()->EndScene();
  EXPECT_EQ(effect->begun, 1);
  // The capture runs once and the counter reaches `ComposeTargets` as 1, even though the slide has
  // no objects.
  EXPECT_EQ(effect->announced, 1);
}

TEST_F(SlideDrawTest, ShowDrawsTheSlideUnderTheFade) {
  DS_SlideShow_Light show;
  auto* slide = new DS_SlideContainer;
  slide->renderer = DS_SafePtr<DS_2D_Light>(new DS_2D_Light);
  slide->renderer->imageLink = StorePicture(64, 32, 0xFF00FF00);
  slide->BuildRenderObjects();
  slide->SetRendererMode(1);
  show.slides.emplace_back(slide);
  show.Advance(0.0f);
  device()->BeginScene();
  show.Draw();
  device()->EndScene();
  const Pixels shown = BackBuffer();
  // A one-slide show keeps the fade alpha at 0, so the green picture shows through at (32, 16).
  EXPECT_EQ(shown.RgbAt(32, 16), 0x00FF00u);
  DWORD blending = TRUE;
  device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
  // `Draw` leaves alpha blending off once the fade has been drawn.
  EXPECT_EQ(blending, static_cast<DWORD>(FALSE));
}

}  // namespace
