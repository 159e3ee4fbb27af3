#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "player/render/scene_context.h"
#include "player/render/view_camera.h"
#include "player/shell/scene_player.h"
#include "player/slides/slide_show.h"
#include "support/gfx/test_window.h"
#include "support/scratch_folder.h"

// What the robustness tests share: the damage they do to a project's bytes, the loading that
// either gives a show or refuses, and the player that plays what loaded.

// One to four edits at random places of `bytes` (not empty): a random byte, a flipped bit,
// or four bytes of 0x7F, a large count or length.
void MutateProject(std::vector<uint8_t>& bytes, std::mt19937& random);

// Writes `bytes` to `path` and loads it as a project file: the show, or null when the loader
// refused it. Any other exception goes on to the test.
std::unique_ptr<DS_SlideShow_Light> LoadOrRefuse(const std::wstring& path, const std::vector<uint8_t>& bytes);

// The calling thread's CPU time so far, in seconds, at the system's clock tick.
double ThreadCpuSeconds();

// How a damaged show is played: ten frames `frameStep` seconds apart, the show sent to
// `firstSlide` after the first of them (none beyond the show's slides), so that frames
// spaced past a slide's length visit a slide each.
struct ShowTour {
  double frameStep = 0.7;
  unsigned firstSlide = 0;
};

// The player on a hidden window, its music recorded and its temporary folder one of its own,
// for shows that come from damaged projects.
class DamagedShowPlayer {
 public:
  DamagedShowPlayer();
  ~DamagedShowPlayer();
  DamagedShowPlayer(const DamagedShowPlayer&) = delete;
  DamagedShowPlayer& operator=(const DamagedShowPlayer&) = delete;

  bool ready() const { return ready_; }

  // Prepares the show, plays it on `tour` and lets it go; false, with a failure added, when
  // a clock turned NaN or a temporary copy outlived the show.
  bool Play(std::unique_ptr<DS_SlideShow_Light> show, const std::string& what, const ShowTour& tour = {});

 private:
  bool FolderEmpty() const;

  ScratchFolder temp_{L"fuzz-temp"};
  wchar_t savedTmp_[MAX_PATH] = {};
  TestWindow window_{64, 32};
  SceneContext context_;
  ViewCamera camera_;
  std::unique_ptr<ScenePlayer> player_;
  bool ready_ = false;
};
