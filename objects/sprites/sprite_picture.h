#pragma once
#include "player/textures/texture_set.h"

class DS_BaseSpriteProp;

// A sprite object's picture as its texture mode finds it in the current document: mode 1
// a module's resource, mode 2 the document's texture set (textures may be padded: the
// extents say how much is picture), otherwise the picture as the document resolves it
// (extents 1, first frame). An empty set without a document.
TextureSet LoadSpriteFrames(const DS_BaseSpriteProp& source);
