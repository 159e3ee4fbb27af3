#pragma once

class QXI_SmartTiming;

// What the text links share: a link answers the mouse only while its timeline is not off;
// over it the cursor is the hand, and a click shows its target slide.
bool LinkIsLive(const QXI_SmartTiming& timing);
void ShowLinkCursor();
// Through the player's slide show, when there is one; an index past the end is ignored.
void GoToLinkedSlide(unsigned int slide);
