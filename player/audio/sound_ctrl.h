#pragma once
#include <cstdint>
#include <memory>

#include "player/audio/sound_opener.h"
#include "player/scene/render_object.h"

// A scene object that plays one sound while its timeline allows; it never draws. The
// persistent object is never opened: its run-time object opens a clone.
class DS_Sound_Ctrl : public DS_ABObj_Constructor {
 public:
  static constexpr int kVersion = 3;

  DS_Sound_Ctrl() = default;
  DS_Sound_Ctrl(const DS_Sound_Ctrl&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  // The fields after the block head. Before version 3 the block also held a timing mode
  // and two times in seconds, turned into a timeline once the base block is read.
  void Load(DS_IOF_Archive& archive, int version);

  // Makes `target` play the sound once each time it turns on, without fades. Answers false.
  bool ApplyTo(QXI_RandomTimeLine* target, bool flag) override;
  // The shared sound icon.
  PreviewImage& GetPreviewImage(PreviewImage& record, bool play) override;
  // Opens a clone and plays it through a DS_Sound.
  DS_ABObj* CreateRenderObject() override;

  virtual void Open() = 0;
  // Whether Open waits until the sound is first needed: its slide laid out (the run-time
  // object enabled) or a frame with the timeline on. Otherwise the run-time object opens
  // it when it is made.
  virtual bool OpensWhenNeeded() const { return false; }
  // Open in two parts, for a sound that opens when needed: OpenOffThread, the slow part,
  // touches nothing but the object's own graph and file, so another thread may do it ahead of
  // need; FinishOpen then runs on the thread that plays the sound. Open is the two in turn.
  virtual void OpenOffThread() {}
  virtual void FinishOpen() {}
  virtual void Stop() = 0;
  // One frame: starts, restarts or stops the sound by the current timeline's state.
  virtual void Update(float time) = 0;
  virtual DS_Sound_Ctrl* Clone() const = 0;

  // Levels in hundredths of a decibel, clamped to what the interfaces take: the graph's
  // put_Volume and put_Balance, the buffer's SetVolume and SetPan.
  static long GraphVolume(int volume);
  static long GraphBalance(int balance);
  static long BufferVolume(int volume);
  static long BufferPan(int balance);

  // Percent.
  MediaParamT<int> volume{100};
  // 0 left, 50 centre, 100 right.
  MediaParamT<int> balance{50};
  // One play of the sound; 0 until the sound is opened.
  int32_t lengthHundredths = 0;

 protected:
  // Takes the length of one play; timelines made from now on hold the sound that long,
  // without fades.
  void TakeLength(int32_t hundredths);
};

// The run-time sound object: it opens the clone it plays, when made or when first needed,
// and forwards each frame to it.
class DS_Sound final : public DS_ABObj {
 public:
  explicit DS_Sound(DS_Sound_Ctrl* controller);
  // An opening begun ahead and not yet taken is dropped, or waited for while it runs.
  ~DS_Sound() override;

  // Opens the clone unless it is open, taking an opening begun ahead (waiting for it while
  // the opener runs it).
  void Open();
  // For a clone that waits to be needed: has the process's sound opener (when one runs)
  // open it on its thread, so that the frame that first needs it finds it open.
  void OpenAhead();
  // Enabling opens the clone if it waits for that; disabling stops the sound, and while
  // disabled, frames are not forwarded.
  bool SetEnabled(bool enabled) override;
  void Update(float localTime) override;
  int GetKind() const override { return 1; }

  DS_Sound_Ctrl* Controller() const { return controller_; }
  bool IsPlaying() const { return playing_; }
  bool IsOpen() const { return open_; }
  // Whether an opening was begun ahead and not yet taken, and whether it has ended.
  bool OpeningAhead() const { return ahead_ != nullptr; }
  bool OpenedAhead() const { return ahead_ && ahead_->Done(); }

 private:
  DS_Sound_Ctrl* controller_;
  bool playing_ = true;
  bool open_ = false;
  std::shared_ptr<SoundOpener::Job> ahead_;
};
