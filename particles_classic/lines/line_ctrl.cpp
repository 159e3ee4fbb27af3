/*
 * Draws path ribbons and keeps the static ribbon's geometry. LineStyle holds the draw passes that
 * every line system shares. QXI_LineCtrl saves and loads the path, the ribbon's block and the
 * head's offsets, and resamples the path at each Attach. QXI_StaticLineCtrl's Attach turns on
 * stretched textures, prepares the multiply surface, asks for two buffers and makes one head
 * particle. After that, BuildStrip counts the quads for a stretch of path, sizes buffer 0, fills
 * it through WriteStrip, and then moves the head to the ribbon's end and writes the head into
 * buffer 1.
 */
#include "particles_classic/lines/line_ctrl.h"

#include <algorithm>

#include "core/params/param_archive.h"
#include "particles_classic/lines/head_age.h"
#include "particles_classic/system/particle_system_mech.h"
#include "player/render/ab_render.h"
#include "player/render/image_quad.h"
#include "player/textures/texture_helpers.h"

// ---- the ribbon's style --------------------------------------------------------------------

int LineStyle::TechniqueIndex(const ParticleSystemParams& block) {
  // For example, a blendMode of 5 gives 1 and a blendMode of -2 gives 0.
  return std::clamp(block.blendMode.Value(), 0, 1);
}

int LineStyle::BackgroundCount(const ParticleSystemParams& line, bool showHead,
                               const ParticleSystemParams& head) {
  // For example, a ribbon whose glow reads the background, drawn with technique 0 and with the
  // head hidden, counts 1.
  int count = line.GlowReadsBackground() ? 1 : 0;
  if (TechniqueIndex(line) == 1) ++count;
  if (showHead && head.GlowReadsBackground()) ++count;
  return count;
}

// The glow pass is taken before the CanDraw check, and the multiply pass is taken on every return
// path. So the number of PassControl calls always equals what BackgroundCount reported.
void LineStyle::Draw(ParticleSystemParams& block, QXI_ParticleSystemMech& mech, size_t k,
                     QXI_PrerenderSurface& surface, DS_ABRender& renderer, int& pass) {
  const bool multiply = TechniqueIndex(block) == 1;
  if (block.GlowReadsBackground()) renderer.PassControl(pass, false);
  if (!block.CanDraw() || k >= mech.BufferCount()) {
    if (multiply) renderer.PassControl(pass, false);  // announced all the same
    return;
  }
  // The glow goes down first so that the ribbon is drawn over it.
  block.DrawGlow(mech, k, renderer);
  ID3DXEffect* e = block.effectRef.Get();
  e->SetTexture("Texture0", block.textureSets.front().CurrentTexture());
  // Technique 0 draws straight into the current target and needs no surface.
  if (!multiply) {
    mech.DrawBuffer(k, e, "BlendNormal");
    return;
  }
  // The pass is claimed before Begin, so a surface that fails to begin still uses up its pass but
  // draws nothing.
  renderer.PassControl(pass, false);
  if (!surface.Begin(renderer)) return;
  mech.DrawBuffer(k, e, "BlendNormal");
  // The ribbon has been drawn alone into the surface. Its texture and the renderer's target, as
  // "Background", are then combined by "BlendMultiplay" on one image quad.
  const ComRef<IDirect3DTexture9> drawn = surface.End(renderer);
  e->SetTexture("Background", renderer.GetTargetTexture());
  e->SetTexture("Texture0", drawn.Get());
  e->SetTechnique("BlendMultiplay");
  renderer.DrawPrimitivesPT(renderer.GetImageQuad(), e);
}

void LineStyle::DrawHead(ParticleSystemParams& head, bool shown, QXI_ParticleSystemMech& mech, size_t k,
                         DS_ABRender& renderer, int& pass) {
  // A hidden head takes no pass, which matches BackgroundCount counting the head only when it is
  // shown.
  if (!shown) return;
  if (head.GlowReadsBackground()) renderer.PassControl(pass, false);
  head.DrawParticles(mech, k, renderer);
}

void LineStyle::Prepare(ParticleSystemParams& block, QXI_PrerenderSurface& surface) {
  block.LoadEffect();
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  surface.width = desc.Width;
  surface.height = desc.Height;
  // The width and height are set before RestoreDeviceObjects so that the surface is created at the
  // back buffer's size.
  surface.RestoreDeviceObjects();
}

void SwapLineBlocks(ParticleSystemParams& line, ParticleSystemParams& base) {
  // The copy is needed because line.Assign(base) overwrites line before base can take its values.
  const ParticleSystemParams aside(line);
  line.Assign(base);
  base.Assign(aside);
}

// ---- QXI_LineCtrl ----------------------------------------------------------------------------

QXI_LineCtrl::QXI_LineCtrl(const QXI_LineCtrl& other)
    : QXI_ParticleSystemCtrl(other),
      path(other.path),
      showHead(other.showHead),
      lineParams(other.lineParams),
      headAcross(other.headAcross),
      headAlong(other.headAlong),
      reversePath(other.reversePath),
      samples(other.samples) {}

bool QXI_LineCtrl::Save(DS_IOF_Archive& archive) {
  // The order is: block head, path, showHead, the block's version and shape name, the block, the
  // two offsets, and then the base class's part. Load reads the same order back.
  archive.WriteBlockHead(L"QXI_LineCtrl", kVersion);
  path.Save(archive);
  archive->WriteLong(showHead.Value());
  archive->WriteLong(ParticleSystemParams::kVersion);
  archive->WriteWString(lineParams.shapeName.Value());
  lineParams.Save(archive);
  archive->WriteFloat(headAcross.Value());
  archive->WriteFloat(headAlong.Value());
  return QXI_ParticleSystemCtrl::Save(archive);
}

void QXI_LineCtrl::Load(DS_IOF_Archive& archive, int version) {
  path.Load(archive);
  ReadLongValue(archive, showHead.Value());
  // The block's stored version, not this class's version, decides how lineParams is read.
  long blockVersion = ParticleSystemParams::kVersion;
  archive->ReadLong(blockVersion);
  archive->ReadWString(lineParams.shapeName.Value());
  lineParams.Load(archive, blockVersion);
  archive->ReadFloat(headAcross.Value());
  archive->ReadFloat(headAlong.Value());
  // The version 1 layout had one extra int at this point; it is read and discarded so that the
  // base part starts where it should.
  if (version <= 1) {
    int unused = 0;
    archive->ReadInt(unused);
  }
  LoadBasePart(archive);
  // The blocks are exchanged only for the old layout, and only when the archive has not ended
  // after the base part was read.
  if (version <= 1 && !archive->Ended()) SwapLineBlocks(lineParams, params);
}

int QXI_LineCtrl::BackgroundCount() const {
  // The base block `params` styles the head.
  return LineStyle::BackgroundCount(lineParams, showHead.Value() != 0, params);
}

void QXI_LineCtrl::Attach(QXI_ParticleSystemMech* owner) {
  QXI_ParticleSystemCtrl::Attach(owner);
  // The samples are taken again at every Attach, so edits to the path show up once the system is
  // attached again.
  Resample();
}

void QXI_LineCtrl::Draw(DS_ABRender& renderer, int& pass) {
  if (!mech) return;
  // The ribbon comes from buffer 0 and the head from buffer 1, so the head is drawn over the
  // ribbon.
  LineStyle::Draw(lineParams, *mech, 0, lineSurface, renderer, pass);
  LineStyle::DrawHead(params, showHead.Value() != 0, *mech, 1, renderer, pass);
}

// ---- QXI_StaticLineCtrl -----------------------------------------------------------------------

QXI_StaticLineCtrl::QXI_StaticLineCtrl(const QXI_StaticLineCtrl& other)
    : QXI_LineCtrl(other),
      widthTaper(other.widthTaper),
      width(other.width),
      opacityTaper(other.opacityTaper),
      heads(other.heads) {}

bool QXI_StaticLineCtrl::Save(DS_IOF_Archive& archive) {
  // This class's fields are written before QXI_LineCtrl's part, and Load reads them back in that
  // order.
  archive.WriteBlockHead(L"QXI_StaticLineCtrl", kVersion);
  archive->WriteUInt(width.Value());
  widthTaper.Save(archive);
  opacityTaper.Save(archive);
  return QXI_LineCtrl::Save(archive);
}

void QXI_StaticLineCtrl::Load(DS_IOF_Archive& archive, int version) {
  LoadParam(archive, width);
  widthTaper.Load(archive);
  opacityTaper.Load(archive);
  // LoadParentPart supplies the version stored with QXI_LineCtrl's own block.
  LoadParentPart(archive, [&](int parentVersion) { QXI_LineCtrl::Load(archive, parentVersion); });
}

void QXI_StaticLineCtrl::Attach(QXI_ParticleSystemMech* owner) {
  // Ribbon textures are stretched along the ribbon, not repeated by the filter.
  lineParams.flags |= ParticleSystemParams::kStretchImages;
  // The flag is set before the base Attach, and the textures are loaded after it.
  QXI_LineCtrl::Attach(owner);
  lineParams.LoadTextures();
  LineStyle::Prepare(lineParams, lineSurface);
  // Buffer 0 holds the ribbon and buffer 1 holds the head.
  if (owner) owner->ResizeBuffers(2);
  heads.clear();
  // After Attach there is exactly one head. Its starting position is replaced by PlaceHead on the
  // first strip that gets written.
  AppendNewParticle(heads, D3DXVECTOR3(500, 500, 0));
}

void QXI_StaticLineCtrl::Update(float time) {
  // Only the clocks advance here. The ribbon and the head are built in BuildStrip.
  speed.Advance(time);
  params.AdvanceTime(time);
}

uint32_t QXI_StaticLineCtrl::StripQuads(float from, float to) const {
  // Counted from where the ribbon starts, as WriteStrip walks it.
  CurveTracker tracker(samples);
  D3DXVECTOR3 p, d;
  // The tracker is moved to `from`, and the samples are then counted over the span from there.
  tracker.Advance(p, d, from);
  return static_cast<uint32_t>(std::min<int>(tracker.CountSamplesAhead(to - from), kMaxQuads));
}

uint32_t QXI_StaticLineCtrl::WriteStrip(DX_V::PCT* out, uint32_t room, float from, float to,
                                        D3DXVECTOR3& endPosition, D3DXVECTOR3& endDirection) const {
  const float span = to - from;
  // For example, a width of 8 with a texture aspect of 1 gives a period of 8, so a point 40 from
  // the end has v = 5.
  const float period = TexturePeriod(width.ScaledValue(), lineParams);
  CurveTracker tracker(samples);
  D3DXVECTOR3 p(0, 0, 0), d(1, 0, 0);
  tracker.Advance(p, d, from);
  LinePoint prev;
  prev.position = p;
  prev.tangent = NormaliseOrUnitX(d);
  // The first cross-section takes its edges square to its own tangent. Later ones get mitred edges
  // from BuildSegmentQuad.
  SetEdges(prev, GetWidthAt(span) * 0.5f);
  prev.v = TextureV(span, period);
  SetPointColour(prev, lineParams, GetOpacityAt(span) / 255.0f);
  // If no quad gets written, the end stays at `from`, pointing along its tangent.
  endPosition = prev.position;
  endDirection = prev.tangent;
  uint32_t written = 0;
  float r = span;
  // r starts at span and falls as each sample is passed. Tapers measured by r therefore count from
  // the ribbon's end: with from 10 and to 50, the first point has r = 40.
  while (r > 0 && written < room) {
    tracker.StepToNextSample(r, p, d);
    LinePoint cur;
    cur.position = p;
    cur.tangent = NormaliseOrUnitX(d);
    cur.v = TextureV(r, period);
    SetPointColour(cur, lineParams, GetOpacityAt(r) / 255.0f);
    BuildSegmentQuad(out + 4 * written++, prev, cur, GetWidthAt(r));
    prev = cur;
  }
  endPosition = prev.position;
  endDirection = prev.tangent;
  return written;
}

void QXI_StaticLineCtrl::BuildStrip(float from, float to) {
  // Without a mech, or with fewer than two buffers, nothing is built and the head stays where it
  // was.
  if (!mech || mech->BufferCount() < 2) return;
  const uint32_t n = StripQuads(from, to);
  // Buffer 0 is set to n quads even when n is 0. In that case the code returns here: nothing is
  // written and the head is neither placed nor drawn anew.
  mech->FillBuffer(0, n);
  if (n == 0) return;
  // The mech's quad count, not n, limits how much WriteStrip may write.
  const uint32_t room = mech->QuadCount(0);
  uint32_t written = 0;
  D3DXVECTOR3 end, direction;
  if (!mech->LockBuffer(0, room,
                        [&](DX_V::PCT* out) { written = WriteStrip(out, room, from, to, end, direction); }))
    return;
  // A walk that passes fewer samples than counted leaves no stale quads drawn.
  mech->SetQuadCount(0, written);
  PlaceHead(end, direction);
  params.BuildParticleQuads(heads, *mech, 1);
}

void QXI_StaticLineCtrl::PlaceHead(const D3DXVECTOR3& end, const D3DXVECTOR3& d) {
  // The head ages by the clock's step before it moves, so its colour and envelopes follow its own
  // run.
  AdvanceParticleList(heads, speed.step);
  if (heads.empty()) return;
  ClassicParticle& head = *heads.front();
  // The offsets are measured across the end, to its left, and along its direction. For example,
  // with d = (1,0,0), headAcross 5 and headAlong 2, the head sits at end + (2,5,0).
  head.position = end + headAcross.Value() * D3DXVECTOR3(-d.y, d.x, 0) + headAlong.Value() * d;
  head.velocity = d;
}

void QXI_StaticLineCtrl::RestartHead(float lifetime) {
  if (heads.empty()) return;
  ClassicParticle& head = *heads.front();
  // The old routines are cleared so that InitParticle's new age routine is the only one.
  head.routines.clear();
  params.InitParticle(head, DS_SafePtr<InnerParticleRoutine>(new IPR_HeadAge(lifetime)));
  // The age is reset after InitParticle, so every run begins at 0 whatever InitParticle left
  // there.
  head.values[0] = 0;
}
