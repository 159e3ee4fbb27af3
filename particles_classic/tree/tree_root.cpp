/*
 * Runs the root of a particle tree, where one seed particle stands for the object and its children
 * emit from it. Creating a render object clones the root, binds the clone to a new mesh and
 * prepares it. Each frame the mesh calls AdvanceFrame: it steps the clock, places the seed,
 * updates the children under the point budget, sizes the record list, and has the leaves fill it
 * in reverse child order. Render walks the children in that same order, so each leaf draws the
 * record it built. Save and Load keep one field order, and older versions skip the later fields.
 */
#include "particles_classic/tree/tree_root.h"

#include "core/math/matrix_routines.h"
#include "core/params/param_archive.h"
#include "player/document/doc_res_manager.h"
#include "player/render/ab_render.h"
#include "player/render/scene_context.h"

// ---- root

QXI_PSTree_Root::QXI_PSTree_Root() : seed(new PtclSysParticle()) {
  speed.SetScale(0.01f);
  speed.Set(100);
  // The clock starts at 0, so the first frame's step is the time since then.
  speed.lastTime = 0;
  seed->offset = D3DXVECTOR2(0, 0);
}

size_t QXI_PSTree_Root::CountPoints() const {
  // The seed counts as one point even with no children.
  size_t count = 1;  // the seed
  for (const auto& child : children.Value()) count += child->CountPoints();
  return count;
}

void QXI_PSTree_Root::Restart() {
  if (restartClears.Value() == 0) return;
  for (const auto& child : children.Value()) child->ClearParticles();
  // The scope opens after the clearing, so the budget starts from the emptied tree's count.
  PointBudget::Scope scope(budget, CountPoints());
  // The age is reset before the bursts, so the new particles come from a fresh seed.
  seed->age = 0;
  for (const auto& child : children.Value()) child->TakeParticle(seed);
}

DS_ABObj* QXI_PSTree_Root::CreateRenderObject() {
  // The clone, not this root, is bound to the mesh and prepared.
  QXI_PSTree_Root* clone = Clone();
  auto* mesh = new QXI_PtclSys_Mesh(clone);
  clone->runtime = mesh;
  clone->Prepare();
  return mesh;
}

void QXI_PSTree_Root::Prepare() {
  // Without a current document the effect stays empty, and Render hands every leaf a null effect.
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    effect = document->GetEffect(effectFile);
  if (!keepId) {
    if (const SceneContext* context = SceneContext::Current()) {
      position.Set(D3DXVECTOR3(context->SceneWidth() * 0.5f, context->SceneHeight() * 0.5f, 0));
    }
  }
  PointBudget::Scope scope(budget, CountPoints());
  // Each child attaches, then bursts from the seed, and only then learns its parent, so depths are
  // set after that first burst.
  for (const auto& child : children.Value()) {
    child->Attach();
    child->TakeParticle(seed);
    child->SetParent(this);
  }
}

void QXI_PSTree_Root::AdvanceFrame(QXI_PtclSys_Mesh& mesh, float time) {
  // The step is 0 on the frame the clock starts: a first call at time 0.5 gives the nodes 0, not
  // 0.5.
  const bool firstFrame = speed.clockTime == 0;
  speed.Advance(time);
  nodeStep_ = firstFrame ? 0.0f : speed.step;

  const D3DXVECTOR3& at = position.Value();
  seed->position = at;
  seed->alpha = transparency.ScaledValue();
  const float s = scale.ScaledValue();
  // Scaling about the seed's position leaves that position fixed while everything drawn through
  // the matrix grows or shrinks.
  MatrixScalingAboutPoint(&seed->world, at, s, s, s);

  // The one-element list is built once and reused every frame.
  if (seedList_.empty()) seedList_.push_back(seed);
  int records = 0;
  {
    PointBudget::Scope scope(budget, CountPoints());
    for (const auto& child : children.Value()) records += child->Update(nodeStep_, seedList_);
  }
  // The age moves on after the children's update, so they see the seed's age as of the frame's
  // start.
  seed->age += nodeStep_;

  // A negative sum is clamped to 0. The list holds exactly what the leaves asked for, so
  // TakeRecord finds no record past them.
  mesh.records.resize(static_cast<size_t>(records > 0 ? records : 0));
  int cursor = 0;
  const auto& list = children.Value();
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->BuildVertices(mesh, cursor);
}

bool QXI_PSTree_Root::Save(DS_IOF_Archive& archive) {
  // The field order here must match Load's, with newer fields after older ones.
  archive.WriteBlockHead(L"QXI_PSTree_Root", 4);
  if (DS_DocResManager* document = DS_DocResManager::MakeCurrent(nullptr))
    document->StoreFileLink(effectFile);
  WriteFileLinkKey(archive, effectFile.Value());
  const D3DXVECTOR3& at = position.Value();
  archive->WriteFloat(at.x);
  archive->WriteFloat(at.y);
  archive->WriteFloat(at.z);
  archive->WriteInt(storedInteger);
  archive->WriteInt(restartClears.Value());
  SaveParam(archive, scale);
  SaveParam(archive, transparency);
  SaveParam(archive, speed);
  SaveTreeChildren(archive, children);
  // The base object's block follows the root's fields.
  return DS_ABObj_Constructor::Save(archive);
}

void QXI_PSTree_Root::Load(DS_IOF_Archive& archive, int version) {
  ReadFileLink(archive, effectFile);
  D3DXVECTOR3& at = position.Value();
  archive->ReadFloat(at.x);
  archive->ReadFloat(at.y);
  archive->ReadFloat(at.z);
  archive->ReadInt(storedInteger);
  // Each newer field is read only from the version that added it; older files keep the defaults.
  if (version >= 2) archive->ReadInt(restartClears.Value());
  if (version >= 3) {
    LoadParam(archive, scale);
    LoadParam(archive, transparency);
  }
  if (version >= 4) LoadParam(archive, speed);
  ReadTreeChildren(archive, children);
  for (const auto& child : children.Value()) child->SetParent(this);
  DS_ABObj_Constructor::Load(archive, archive.ReadParentVersion());
}

// ---- run-time object

void QXI_PtclSys_Mesh::Render(DS_ABRender& renderer, int& pass) {
  // A disabled object announced no pass, so none is taken.
  if (!IsEnabled()) return;
  // The cursor starts at 0 and the walk runs in reverse, as in AdvanceFrame, so each leaf draws
  // its own record.
  int cursor = 0;
  const auto& list = root_->children.Value();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    (*it)->Draw(*this, cursor, root_->effect.Get(), renderer, pass);
}

int QXI_PtclSys_Mesh::NeedsPrepass() const {
  if (!IsEnabled()) return 0;
  int users = 0;
  for (const auto& child : root_->children.Value()) users += child->CountBackgroundUsers();
  return users;
}
