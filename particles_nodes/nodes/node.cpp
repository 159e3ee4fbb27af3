/*
 * Implements the node tree of a particle system. The base node passes Prepare, Reset, parent
 * particles, vertex building and drawing on to its children. The root node owns the top physics,
 * emitter nodes make particles from their parents' particles, and track nodes update a track
 * physics. Each frame the root updates its physics and then each child with its particles. An
 * emitter updates its physics, gives the newborn their transforms, hands them to its children as
 * parents, and then updates those children. Save writes the derived block before the base block.
 * Build and draw walk the children in reverse, while updates walk them forward.
 */
#include "particles_nodes/nodes/node.h"

#include "particles_nodes/transforms/life_transforms.h"

namespace {

// Reads `count` tagged items while the stream lasts; those of class T are kept.
template <class T, class Keep>
void ReadTaggedList(DS_IOF_Archive& archive, Keep&& keep) {
  int count = 0;
  archive->ReadInt(count);
  // Stops if the archive ends, so a count larger than the stored items reads only those present.
  // Items that come back null are skipped but still count.
  for (int i = 0; i < count && !archive->Ended(); ++i) {
    std::unique_ptr<T> item = QXI_IOF_Item::ReadByClassName<T>(archive);
    if (item) keep(DS_SafePtr<T>(item.release()));
  }
}

template <class List>
void SaveList(DS_IOF_Archive& archive, const List& list) {
  archive->WriteInt(static_cast<int>(list.size()));
  // The count comes first so that ReadTaggedList knows how many items to read.
  for (const auto& item : list) item->Save(archive);
}

// A node's particles, and what they are given, lie in the order they were made, which is
// the order a frame walks them, whatever order they die in.
constexpr FreeListStorage::Lane::Order kInTurn = FreeListStorage::Lane::Order::kInTurn;

void Translate(D3DXMATRIX& m, const D3DXVECTOR3& by) {
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, by.x, by.y, by.z);
  // m becomes m times the translation. With D3DX row vectors, a point goes through m first and is
  // shifted after.
  D3DXMatrixMultiply(&m, &m, &t);
}

}  // namespace

// ---- base

bool QXI_PtclSys_Node::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSys_Node", 2);
  archive->WriteWString(name);
  SaveList(archive, children.Value());
  archive->WriteWString(qxi_string());  // no attachment kind exists to name
  SaveList(archive, effects.Value());
  return true;
}

void QXI_PtclSys_Node::Load(DS_IOF_Archive& archive, int version) {
  archive->ReadWString(name);
  ReadTaggedList<QXI_PtclSys_Node>(archive, [&](const DS_SafePtr<QXI_PtclSys_Node>& child) {
    // The back link lets ConcatTransform, ToNodeSpace and the emitter's GetSourceShape reach up
    // the tree.
    child->parent = this;
    children.Value().push_back(child);
  });
  // Version 1 blocks end after the children, with no attachment and no effects.
  if (version < 2) return;
  qxi_string kind;
  archive->ReadWString(kind);
  attachment = DS_SafePtr<NodeAttachment>(NodeAttachment::CreateByName(kind).release());
  ReadTaggedList<QXI_ParticlSystem_Effect>(archive, [&](const DS_SafePtr<QXI_ParticlSystem_Effect>& effect) {
    effects.Value().push_back(effect);
  });
}

void QXI_PtclSys_Node::ConcatTransform(D3DXMATRIX& m) const {
  // The base node adds nothing itself; it only walks up to the root.
  if (parent) parent->ConcatTransform(m);
}

void QXI_PtclSys_Node::ToNodeSpace(D3DXVECTOR3& point) const {
  if (parent) parent->ToNodeSpace(point);
}

void QXI_PtclSys_Node::Prepare() {
  for (const auto& child : children.Value()) child->Prepare();
}

void QXI_PtclSys_Node::Reset() {
  for (const auto& child : children.Value()) child->Reset();
}

void QXI_PtclSys_Node::TakeParentParticles(const ParticleList& parents) {
  for (const auto& child : children.Value()) child->TakeParentParticles(parents);
}

int QXI_PtclSys_Node::Update(float, const ParticleList&) { return 0; }

void QXI_PtclSys_Node::BuildVertices(QXI_PtclSys_Obj& obj, int& index) {
  const auto& list = children.Value();
  // Reverse order. Draw and CountPrepasses walk the same way, so records are taken and drawn in
  // the same order through the shared index.
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->BuildVertices(obj, index);
}

void QXI_PtclSys_Node::Draw(QXI_PtclSys_Obj& obj, int& index, DS_ABRender& renderer, int& pass) {
  const auto& list = children.Value();
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->Draw(obj, index, renderer, pass);
}

int QXI_PtclSys_Node::CountPrepasses() const {
  int count = 0;
  const auto& list = children.Value();
  for (auto it = list.rbegin(); it != list.rend(); ++it) count += (*it)->CountPrepasses();
  return count;
}

size_t QXI_PtclSys_Node::CountPoints() const {
  const ParticleList* own = GetParticles();
  size_t count = own ? own->size() : 0;
  for (const auto& child : children.Value()) count += child->CountPoints();
  return count;
}

void QXI_PtclSys_Node::OnParamChanged() {
  // A changed parameter clears this subtree's particles and re-emits them from the parent's
  // current particles, or from an empty list when there is no parent.
  Reset();
  const ParticleList* fromParent = parent ? parent->GetParticles() : nullptr;
  TakeParentParticles(fromParent ? *fromParent : ParticleList());
}

// ---- root

QXI_PtclSysNode_Root::QXI_PtclSysNode_Root() : physics(new QXI_PtclSysPhys_RootPnt()) {}

void QXI_PtclSysNode_Root::ConcatTransform(D3DXMATRIX& m) const {
  QXI_PtclSys_Node::ConcatTransform(m);
  // The root's own shift comes after its parents' transforms.
  Translate(m, physics->position.Value());
}

void QXI_PtclSysNode_Root::ToNodeSpace(D3DXVECTOR3& point) const {
  // Undoes ConcatTransform in reverse order: the own position first, then the parents'.
  point -= physics->position.Value();
  QXI_PtclSys_Node::ToNodeSpace(point);
}

void QXI_PtclSysNode_Root::TakeParentParticles(const ParticleList&) {
  FreeListStorage::Scope inStorage(storage);
  // Both scopes last for the whole call, so all emission in the subtree runs under this root's
  // storage and a budget set from the current point count.
  PointBudget::Scope scope(budget, CountPoints());
  // The root ignores the list it is given and uses its own physics particles as the parents.
  QXI_PtclSys_Node::TakeParentParticles(physics->particles);
}

int QXI_PtclSysNode_Root::Update(float dt, const ParticleList&) {
  FreeListStorage::Scope inStorage(storage);
  PointBudget::Scope scope(budget, CountPoints());
  // The root physics has no parents. scratch_ is cleared right after, so it carries nothing to the
  // next frame.
  physics->Update(none_, dt, scratch_);
  scratch_.clear();
  int count = 0;
  for (const auto& child : children.Value()) count += child->Update(dt, physics->particles);
  return count;
}

int QXI_PtclSysNode_Root::RunFrame(int timingMode, float step, float timelineValue) {
  const int count = Update(step, none_);
  // Only timing mode 1 ties the root particle's alpha to the timeline value, and it is set after
  // the update.
  if (timingMode == 1) physics->rootParticle->alpha = timelineValue;
  return count;
}

bool QXI_PtclSysNode_Root::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysNode_Root", 1);
  physics->Save(archive);
  return QXI_PtclSys_Node::Save(archive);
}

void QXI_PtclSysNode_Root::Load(DS_IOF_Archive& archive, int) {
  std::unique_ptr<QXI_PtclSysPhys_RootPnt> read =
      QXI_IOF_Item::ReadByClassName<QXI_PtclSysPhys_RootPnt>(archive);
  // When the physics block can't be read, the root keeps its constructed physics.
  if (read) physics = DS_SafePtr<QXI_PtclSysPhys_RootPnt>(read.release());
  QXI_PtclSys_Node::Load(archive, archive.ReadParentVersion());
}

// ---- emitter

QXI_PtclSysNode_Emitter::QXI_PtclSysNode_Emitter() : physics(new QXI_PtclSysPhys_Points()) {}

void QXI_PtclSysNode_Emitter::ConcatTransform(D3DXMATRIX& m) const {
  QXI_PtclSys_Node::ConcatTransform(m);
  // An emitter without a shape adds no shift of its own.
  if (const QXI_VGeom2D* shape = physics->shape.Value().Get()) Translate(m, shape->GetCentre());
}

void QXI_PtclSysNode_Emitter::ToNodeSpace(D3DXVECTOR3& point) const {
  if (const QXI_VGeom2D* shape = physics->shape.Value().Get()) point -= shape->GetCentre();
  QXI_PtclSys_Node::ToNodeSpace(point);
}

void QXI_PtclSysNode_Emitter::Reset() {
  physics->Clear();
  QXI_PtclSys_Node::Reset();
}

bool QXI_PtclSysNode_Emitter::NeedsDepthSort() const {
  // Sorting is needed when any ancestor needs it or this node's physics does.
  return (parent && parent->NeedsDepthSort()) || physics->NeedsDepthSort();
}

void QXI_PtclSysNode_Emitter::AttachTransforms(const DS_SafePtr<PtclSysParticle>& held) {
  PtclSysParticle& particle = *held;
  // The effects transform goes on first, about the parent's source shape.
  AttachTransform<PtclTr_EffectsVector>(particle, &effects, parent ? parent->GetSourceShape() : nullptr);
  particle.ResetTransforms();
  // Particles placed by displacement get no kinematic transform.
  if (!(particle.flags & PtclSysParticle::kPlacedByDisplacement)) AttachTransform<PtclTr_Kinematic>(particle);
}

void QXI_PtclSysNode_Emitter::HandOnNewborn() {
  {
    // What the newborn are given goes to a lane apart from their records: made after all of
    // this frame's records, it would lie between them. Apart, each lane holds the newborn one
    // after another, and a frame walks both lanes in order.
    FreeListStorage::Lane apart(&newborn_, kInTurn);
    for (const auto& particle : newborn_) AttachTransforms(particle);
  }
  // Children emit only from this call's newborn, not from all of this node's particles.
  for (const auto& child : children.Value()) child->TakeParentParticles(newborn_);
}

int QXI_PtclSysNode_Emitter::UpdateChildren(float dt, const ParticleList& rootParticles) {
  int count = 0;
  for (const auto& child : children.Value()) count += child->Update(dt, rootParticles);
  return count;
}

void QXI_PtclSysNode_Emitter::TakeParentParticles(const ParticleList& parents) {
  FreeListStorage::Lane apart(this, kInTurn);
  // newborn_ collects only this call's particles, because it is cleared before the call returns.
  physics->Emit(parents, newborn_);
  HandOnNewborn();
  newborn_.clear();
}

int QXI_PtclSysNode_Emitter::Update(float dt, const ParticleList& rootParticles) {
  FreeListStorage::Lane apart(this, kInTurn);
  physics->Update(PhysicsParents(rootParticles), dt, newborn_);
  // Newborn are handed on before the children update, so the children see their new parents within
  // the same frame.
  HandOnNewborn();
  const int count = UpdateChildren(dt, rootParticles);
  // Cleared only after the children's update.
  newborn_.clear();
  return count;
}

bool QXI_PtclSysNode_Emitter::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysNode_Emitter", 1);
  physics->Save(archive);
  return QXI_PtclSys_Node::Save(archive);
}

void QXI_PtclSysNode_Emitter::LoadPhysics(DS_IOF_Archive& archive) {
  std::unique_ptr<QXI_PtclSysPhys_Points> read =
      QXI_IOF_Item::ReadByClassName<QXI_PtclSysPhys_Points>(archive);
  // Unlike the root, a failed read puts in a fresh default physics and drops the old one.
  physics = DS_SafePtr<QXI_PtclSysPhys_Points>(read ? read.release() : new QXI_PtclSysPhys_Points());
}

void QXI_PtclSysNode_Emitter::Load(DS_IOF_Archive& archive, int) {
  LoadPhysics(archive);
  QXI_PtclSys_Node::Load(archive, archive.ReadParentVersion());
}

// ---- track

QXI_PtclSysNode_Track::QXI_PtclSysNode_Track() {
  // A track physics takes the emitter's physics slot.
  physics = DS_SafePtr<QXI_PtclSysPhys_Points>(new QXI_PtclSysPhys_Track());
}

int QXI_PtclSysNode_Track::Update(float dt, const ParticleList& rootParticles) {
  FreeListStorage::Lane apart(this, kInTurn);
  // The track physics gets the root particles directly. Its newborn get no transforms and are not
  // handed to the children.
  physics->Update(rootParticles, dt, newborn_);
  newborn_.clear();
  // The children are still updated with the root particles.
  return UpdateChildren(dt, rootParticles);
}

bool QXI_PtclSysNode_Track::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSysNode_Track", 1);
  return QXI_PtclSysNode_Emitter::Save(archive);
}

void QXI_PtclSysNode_Track::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSysNode_Emitter::Load(archive, archive.ReadParentVersion());
}
