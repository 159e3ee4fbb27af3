#pragma once
#include <guiddef.h>

#include <vector>

#include "core/links/named_file_link_data.h"
#include "core/params/safe_ptr.h"
#include "player/document/doc_res_manager.h"
#include "player/scene/render_object.h"

// The demo's node-system slide: sparks thrown from the middle, each carrying a picture of
// `image` with an outer glow that brightens the scene behind it and a soft radial halo.
// Kept apart from the classic systems, whose particle list shares its name.
std::vector<DS_SafePtr<QXI_RenderObj>> NodeSparks(DS_DocResManager& document,
                                                  const DS_NamedFileLinkData& image, const GUID& id);

// Sparks as above from three places, drawn with the picture node's other options: at the
// left casting a shadow, in the middle with a glow laid over the scene (mode 0), at the
// right with a glow screened over it (mode 1).
std::vector<DS_SafePtr<QXI_RenderObj>> NodeShadowAndGlows(DS_DocResManager& document,
                                                          const DS_NamedFileLinkData& image, int slide);

// The demo's ribbons and trails: a swarm of six wandering in the left half, each dragging a
// trail of `ribbon` that fades over a second, and a tapered ribbon turning on the right.
std::vector<DS_SafePtr<QXI_RenderObj>> NodeRibbons(DS_DocResManager& document,
                                                   const DS_NamedFileLinkData& ribbon, const GUID& swarmId,
                                                   const GUID& lineId);
// The demo's particle-system tree: a swarm wandering about the middle, each of its
// particles drawn as a picture of `image` with a fading trace behind it, sparks bursting
// from an emitting stem at the seed and a fractal bolt across it along `ribbon`.
std::vector<DS_SafePtr<QXI_RenderObj>> TreeSwarm(DS_DocResManager& document,
                                                 const DS_NamedFileLinkData& image,
                                                 const DS_NamedFileLinkData& ribbon, const GUID& id);
