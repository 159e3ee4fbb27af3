#include <algorithm>

#include "core/math/noise.h"
#include "core/math/vector_routines.h"
#include "core/timing/timing.h"
#include "objects/generators/lightning.h"
#include "objects/generators/particles_obj.h"

// Where the next sprite of each layer goes, and what every list shares.
struct DS_LightningGN::SpriteCursor {
  DS_ParticlesObj& object;
  uint32_t core = 0;  // layer 0
  uint32_t glow = 0;  // layer 1
  uint32_t ends = 0;  // layer 2
  // Slot 0's height / width: the texture run per pixel along a strip.
  float aspect = 0;
};

namespace {

constexpr size_t kCoreLayer = 0, kGlowLayer = 1, kEndLayer = 2;

// Texture coordinates running from u0 at the start vertices to u1 at the end vertices;
// `across` the second coordinate of vertices 0 and 2 (1 - it on vertices 1 and 3).
void SetStripUv(SpriteQuad& quad, float u0, float u1, float across) {
  quad[0].u = quad[1].u = u0;
  quad[2].u = quad[3].u = u1;
  quad[0].v = quad[2].v = across;
  quad[1].v = quad[3].v = 1 - across;
}

// A piece `length` long and `width` wide from `at` in the direction `away`.
void MakeEndPiece(SpriteQuad& quad, const D3DXVECTOR3& at, const D3DXVECTOR3& away, float width,
                  float length) {
  MakeSegmentSpriteQuad(quad, at, NormaliseOrZero(away) * length, width, width, length);
}

// The end vertices of the earlier quad and the start vertices of the later both at their
// midpoints, so the strip has no seam.
void Join(SpriteQuad& earlier, SpriteQuad& later) {
  for (int i = 0; i < 2; ++i) {
    DX_V::PCT& a = earlier[i + 2];
    DX_V::PCT& b = later[i];
    a.x = b.x = (a.x + b.x) / 2;
    a.y = b.y = (a.y + b.y) / 2;
    a.z = b.z = (a.z + b.z) / 2;
  }
}

}  // namespace

BoltView DS_LightningGN::Bolt(uint32_t index) const {
  if (index >= bolts_.size()) return {};
  return BoltView{points_.data() + bolts_[index].first, bolts_[index].count};
}

// Every bolt has two ends and one segment fewer than points.
uint32_t DS_LightningGN::CountBoltEnds() const { return 2 * static_cast<uint32_t>(bolts_.size()); }

uint32_t DS_LightningGN::CountBoltSegments() const {
  return static_cast<uint32_t>(points_.size() - bolts_.size());
}

float DS_LightningGN::BoltIntensity(float growth) const {
  const QXI_Timing& timeline = *timing.Current();
  const float v = timeline.GetValue();
  switch (timeline.GetState()) {
    case kTimelineFadingOut:
      return v * v;
    case kTimelineOn: {
      const float eta = static_cast<float>(OctaveValueNoise1D(1, lastTime * 1000.0, 75.0, 0.5));
      return 1 - (eta + 1) * flicker.ScaledValue() * 0.5f;
    }
    case kTimelineFadingIn:
      return v > 1 - growth ? 1.0f : (v + growth - 0.666f) * 3.0f;
    default:
      return v;
  }
}

void DS_LightningGN::WriteSprites(DS_ParticlesObj& object) {
  if (object.LayerCount() < 3) return;
  const uint32_t ends = CountBoltEnds(), segments = CountBoltSegments();
  object.SetLayerSize(kCoreLayer, ends + segments);
  object.SetLayerSize(kGlowLayer, segments);
  object.SetLayerSize(kEndLayer, ends);
  SpriteCursor cursor{object};
  const LoadedImage* image = textures.empty() ? nullptr : &textures[0];
  if (image && image->width > 0)
    cursor.aspect = static_cast<float>(image->height) / static_cast<float>(image->width);
  WriteBoltSprites(0, cursor);
  for (size_t layer : {kCoreLayer, kGlowLayer, kEndLayer}) object.UnlockLayer(layer);
}

void DS_LightningGN::WriteBoltSprites(uint32_t bolt, SpriteCursor& cursor) {
  const BoltView list = Bolt(bolt);
  if (list.size() < 2) return;
  DS_ParticlesObj& object = cursor.object;
  const float core = static_cast<float>(coreWidth.Value()), glow = static_cast<float>(glowWidth.Value());
  const auto colour = [&](const SmartCOLORREF& c, float growth) {
    return GeneratorColour(c, BoltIntensity(growth));
  };
  const BoltPoint &first = list.front(), &last = list.back();

  for (const BoltPoint* end : {&first, &last}) {
    SpriteQuad quad;
    const float side = end->width * glow;
    MakeSpriteQuad(quad, end->position.x, end->position.y, end->position.z, side, side);
    SetQuadColour(quad, colour(colourB, end->growth));
    object.SetSprite(kEndLayer, cursor.ends++, quad);
  }
  WriteBoltSprites(first.branch, cursor);

  SpriteQuad piece;
  MakeEndPiece(piece, first.position, first.position - list[1].position, first.width * core,
               0.5f * core * first.width);
  SetStripUv(piece, 0, 0.5f * cursor.aspect, 0);
  SetQuadColour(piece, colour(colourA, first.growth));
  object.SetSprite(kCoreLayer, cursor.core++, piece);

  // Each segment's quads wait for the next segment, which moves their end vertices.
  float u = 0;
  SpriteQuad coreQuad, glowQuad;
  uint32_t coreIndex = 0, glowIndex = 0;
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    const BoltPoint &p = list[i], &q = list[i + 1];
    WriteBoltSprites(q.branch, cursor);
    const D3DXVECTOR3 d = q.position - p.position;
    const float length = D3DXVec3Length(&d);
    const float run = core > 0 ? cursor.aspect * length * q.width / core : 0.0f;
    SpriteQuad nextCore, nextGlow;
    MakeSegmentSpriteQuad(nextCore, p.position, d, p.width * core, q.width * core, length);
    MakeSegmentSpriteQuad(nextGlow, p.position, d, p.width * glow, q.width * glow, length);
    SetStripUv(nextCore, u, u + run, 1);
    SetStripUv(nextGlow, u, u + run, 1);
    u += run;
    SetQuadColour(nextCore, colour(colourA, p.growth));
    SetQuadColour(nextGlow, colour(colourB, p.growth));
    if (i > 0) {
      Join(coreQuad, nextCore);
      Join(glowQuad, nextGlow);
      object.SetSprite(kCoreLayer, coreIndex, coreQuad);
      object.SetSprite(kGlowLayer, glowIndex, glowQuad);
    }
    std::copy(nextCore, nextCore + 4, coreQuad);
    std::copy(nextGlow, nextGlow + 4, glowQuad);
    coreIndex = cursor.core++;
    glowIndex = cursor.glow++;
  }
  object.SetSprite(kCoreLayer, coreIndex, coreQuad);
  object.SetSprite(kGlowLayer, glowIndex, glowQuad);

  const BoltPoint& before = list[list.size() - 2];
  MakeEndPiece(piece, last.position, last.position - before.position, last.width * core,
               0.7f * core * last.width);
  SetStripUv(piece, u, u + 0.7f * cursor.aspect, 0);
  SetQuadColour(piece, colour(colourA, before.growth));
  object.SetSprite(kCoreLayer, cursor.core++, piece);
}
