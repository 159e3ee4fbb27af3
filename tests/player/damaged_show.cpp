/*
 * Feeds damaged project files to the player. MutateProject makes a few random edits to a project's
 * bytes, and LoadOrRefuse writes them out and loads them. DamagedShowPlayer plays whatever loads
 * for ten frames, with TMP pointed at its own folder for its lifetime, so after each show it can
 * check that no temporary copy is left. ThreadCpuSeconds gives the calling thread's CPU time.
 */
#include "damaged_show.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "player/document/project_loader.h"
#include "player/scene/render_object.h"
#include "recording_graph.h"

// The bytes must not be empty, since every position is taken modulo their size.
void MutateProject(std::vector<uint8_t>& bytes, std::mt19937& random) {
  // Each call makes one to four edits.
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits; ++e) {
    const size_t at = random() % bytes.size();
    switch (random() % 3) {
      case 0:
        bytes[at] = static_cast<uint8_t>(random());
        break;
      case 1:
        bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        break;
      default:  // a large count or length
        // Up to four bytes from position at, stopping at the end of the data, are set to 0x7F.
        for (size_t k = at; k < at + 4 && k < bytes.size(); ++k) bytes[k] = 0x7F;
    }
  }
}

std::unique_ptr<DS_SlideShow_Light> LoadOrRefuse(const std::wstring& path,
                                                 const std::vector<uint8_t>& bytes) {
  {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A thrown DS_Error or unsigned int counts as a refusal and gives nullptr; other exceptions pass
  // to the caller.
  try {
    return LoadProjectFile(path);
  } catch (const DS_Error&) {
  } catch (unsigned int) {
  }
  return nullptr;
}

double ThreadCpuSeconds() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  const auto ticks = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  // FILETIME counts 100-ns ticks, so kernel plus user ticks times 1e-7 gives seconds; the result
  // is 0 if the call fails.
  return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
}

namespace {

// Null slides and null objects are skipped.
bool ClocksFinite(const DS_SlideShow_Light& show) {
  if (!std::isfinite(show.lastTime) || !std::isfinite(show.slideStartTime)) return false;
  for (const auto& slide : show.slides) {
    if (!slide) continue;
    for (const auto& object : slide->objects)
      if (object && !std::isfinite(object->GetTiming()->localTime)) return false;
  }
  return true;
}

}  // namespace

DamagedShowPlayer::DamagedShowPlayer() {
  // TMP is saved, then pointed at this player's folder, before the device is set up.
  GetEnvironmentVariableW(L"TMP", savedTmp_, MAX_PATH);
  SetEnvironmentVariableW(L"TMP", temp_.path().c_str());
  player_ = std::make_unique<ScenePlayer>(std::make_unique<RecordingGraph>());
  SceneContext::MakeCurrent(&context_);
  context_.SetCamera(&camera_);
  // ready_ records whether the device came up.
  ready_ = player_->InitDevice(window_.handle(), window_.handle(), true);
}

DamagedShowPlayer::~DamagedShowPlayer() {
  player_->Shutdown();
  SceneContext::MakeCurrent(nullptr);
  // TMP is put back to the value saved in the constructor.
  SetEnvironmentVariableW(L"TMP", savedTmp_);
}

bool DamagedShowPlayer::Play(std::unique_ptr<DS_SlideShow_Light> show, const std::string& what,
                             const ShowTour& tour) {
  DS_SlideShow_Light* played = show.get();
  player_->SetDocument(std::move(show));
  for (int frame = 0; frame < 10; ++frame) {
    // Frame times step by tour.frameStep from 0, and the jump to firstSlide follows the first
    // frame move.
    player_->OnFrameMove(frame * tour.frameStep);
    if (frame == 0 && tour.firstSlide != 0) played->GoToSlide(tour.firstSlide);
    player_->OnFrameRender();
    if (!ClocksFinite(*played)) {
      ADD_FAILURE() << what << ": a clock is not a number at frame " << frame;
      return false;
    }
  }
  // Releasing the document must remove its temporary copies from the folder.
  player_->SetDocument(nullptr);
  if (!FolderEmpty()) {
    ADD_FAILURE() << what << ": a temporary copy outlived its show";
    return false;
  }
  return true;
}

bool DamagedShowPlayer::FolderEmpty() const {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((temp_.path() + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") empty = false;
  } while (empty && FindNextFileW(search, &found));
  FindClose(search);
  return empty;
}
