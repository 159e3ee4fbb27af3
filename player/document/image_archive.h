#pragma once
#include <cstdint>
#include <vector>

#include "player/document/image_frame.h"

class DS_IOF_Virtual;

// A multi-frame image stored as a small archive: ":QXI:", the wide string "IMG", a frame
// count, then per frame an ignored long, the byte count, the bytes and the delay.
//
// True when the bytes are such an archive (at least five bytes, the mark and the tag); the
// frames then replace `frames`. A damaged archive gives the frames that are whole before the
// damage: a count larger than what follows, or a frame that does not fit, ends it there.
bool ReadImageArchive(const void* data, uint32_t size, std::vector<ImageFrame>& frames);

// True when the bytes begin with the ":QXI:" mark.
bool HasImageArchiveMark(const void* data, uint32_t size);

// The frame list of an archive and of the document's stored frames: the count, then the
// frames. Gives the frames that are whole; a count larger than what follows, or a frame
// that does not fit, ends the stream there.
void ReadImageFrames(DS_IOF_Virtual& stream, std::vector<ImageFrame>& frames);
void WriteImageFrames(DS_IOF_Virtual& stream, const std::vector<ImageFrame>& frames);
