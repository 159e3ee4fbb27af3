/*
 * Gives the text links their shared behaviour: they are live only while the current timeline is
 * not off.
 */
#include "objects/text/text_link.h"

#include <windows.h>

#include "core/timing/smart_timing.h"
#include "player/shell/app_record.h"
#include "player/slides/slide_show.h"

bool LinkIsLive(const QXI_SmartTiming& timing) { return timing.Current()->GetState() != kTimelineOff; }

void ShowLinkCursor() { SetCursor(LoadCursorW(nullptr, IDC_HAND)); }

void GoToLinkedSlide(unsigned int slide) {
  ScenePlayer* player = App().player;
  // Does nothing when there is no player or no document.
  if (DS_SlideShow_Light* show = player ? player->Document() : nullptr) show->GoToSlide(slide);
}
