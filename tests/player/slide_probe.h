#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "player/document/doc_res_manager.h"
#include "player/scene/render_object.h"

// A scene object for slide and show tests: it answers the mouse as told and logs what the
// slide asks of it ("tick 3", "over 3", "click 3", "on 3", "off 3", "restart 3"). Stored as
// tag "SlideProbe", version 1: its id, then the scene-object block.
class SlideProbe : public DS_ABObj_Constructor {
 public:
  static constexpr const wchar_t* kTag = L"SlideProbe";

  SlideProbe() = default;
  explicit SlideProbe(int id) : id(id) {}

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  int OnMouseOver(int x, int y) override;
  void OnClick(int x, int y) override;
  void Restart() override;
  DS_ABObj* CreateRenderObject() override;

  // The thread's current document when the last probe was read.
  static DS_DocResManager* documentAtLoad;
  // Where the mouse was when a probe was last asked or clicked.
  static POINT lastPoint;

  int id = 0;
  int mouseAnswer = 0;
  std::vector<std::string>* log = nullptr;
  // Runs after the click is logged.
  std::function<void()> onClick;

  void Log(const char* what) const;
};

// Registers SlideProbe, the core's classes and the player's.
void RegisterSlideTestClasses();
