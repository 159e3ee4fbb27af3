/*
 * Holds the behaviour shared by every tree node and the inner stem node. It covers reading and
 * writing child lists, depth bookkeeping when a parent is set, bursts that pass one parent
 * particle through the geometry into the children, and recursive attach, clear and point counting.
 * A stem's update emits from its parents and hands the new particles to its children before
 * advancing its own. It then updates the children from its live particles and sums the records
 * they ask for. Building and drawing both walk the children from last to first, so a leaf meets
 * the same record in both passes.
 */
#include "particles_classic/tree/tree_node.h"

// A null result from the class-name reader is skipped but still counts toward `count`. The loop
// also stops when the archive ends, so a short stream gives fewer children.
void ReadTreeChildren(DS_IOF_Archive& archive, TreeChildren& children) {
  unsigned int count = 0;
  archive->ReadUInt(count);
  for (unsigned int i = 0; i < count && !archive->Ended(); ++i) {
    std::unique_ptr<QXI_PSTree_Node> child = QXI_IOF_Item::ReadByClassName<QXI_PSTree_Node>(archive);
    if (!child) continue;
    children.Append(DS_SafePtr<QXI_PSTree_Node>(child.release()));
    // Each append makes the newest child current, so after the loop the last child read is the
    // current one.
    children.currentIndex.Set(static_cast<int>(children.Value().size()) - 1);
  }
}

void SaveTreeChildren(DS_IOF_Archive& archive, const TreeChildren& children) {
  archive->WriteInt(static_cast<int>(children.Value().size()));
  for (const auto& child : children.Value()) child->Save(archive);
}

// ---- node

QXI_PSTree_Node::QXI_PSTree_Node() : geometry(new QXI_PtclSys_Geometry()) {}

void QXI_PSTree_Node::SetParent(QXI_PSTree_Node_Parent* parent) {
  QXI_PSTree_Node_Parent::SetParent(parent);
  int depth = 0;
  // With the root as parent (its link is null) the loop never runs and the depth is 0. For a node
  // under a root child the depth is 1, and so on down.
  for (const QXI_PSTree_Node_Parent* p = parent; p && p->parentLink; p = p->parentLink) ++depth;
  geometry->Depth = depth;
  // Children read before this node had its parent learn their depth again.
  for (const auto& child : children.Value()) child->SetParent(this);
}

void QXI_PSTree_Node::RefreshFromParent() {
  // Without a parent link only the kill happens, and the node empties out at its next update.
  geometry->KillAllParticles();
  if (parentLink) parentLink->FeedChild(*this);
}

void QXI_PSTree_Node::TakeParticles(const ParticleList& particles) {
  for (const auto& particle : particles) TakeParticle(particle);
}

void QXI_PSTree_Node::TakeParticle(DS_SafePtr<PtclSysParticle> particle) {
  // burst_ is reused across calls for its capacity. Clearing after the children have taken it
  // drops the node's references to the burst.
  burst_.clear();
  geometry->EmitFrom(std::move(particle), burst_);
  for (const auto& child : children.Value()) child->TakeParticles(burst_);
  burst_.clear();
}

void QXI_PSTree_Node::Attach() {
  for (const auto& child : children.Value()) child->Attach();
}

size_t QXI_PSTree_Node::CountPoints() const {
  size_t count = geometry->Particles.size();
  for (const auto& child : children.Value()) count += child->CountPoints();
  return count;
}

void QXI_PSTree_Node::ClearParticles() {
  geometry->ClearParticles();
  for (const auto& child : children.Value()) child->ClearParticles();
}

// The fields are written in the order Load reads them after the head: name, geometry, children.
bool QXI_PSTree_Node::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PSTree_Node", 1);
  archive->WriteWString(name);
  geometry->Save(archive);
  SaveTreeChildren(archive, children);
  return true;
}

void QXI_PSTree_Node::Load(DS_IOF_Archive& archive, int) {
  archive->ReadWString(name);
  // When the stored geometry cannot be read, the geometry the node already had stays.
  if (auto read = QXI_IOF_Item::ReadByClassName<QXI_PtclSys_Geometry>(archive))
    geometry = DS_SafePtr<QXI_PtclSys_Geometry>(read.release());
  ReadTreeChildren(archive, children);
  // Each SetParent recurses, so the whole subtree's depths are recomputed from here.
  for (const auto& child : children.Value()) child->SetParent(this);
}

// ---- stem

int QXI_PSTree_Stem::CountBackgroundUsers() const {
  int users = 0;
  for (const auto& child : children.Value()) users += child->CountBackgroundUsers();
  return users;
}

int QXI_PSTree_Stem::Update(float dt, const ParticleList& parents) {
  emitted_.clear();
  // emitted_ gathers the births from every parent before any child sees them.
  for (const auto& parent : parents) geometry->Emit(dt, parent, emitted_);
  // Children burst from the newborns before this stem's UpdateParticles, so they see each new
  // particle in its first state.
  for (const auto& child : children.Value()) child->TakeParticles(emitted_);
  emitted_.clear();
  geometry->UpdateParticles(dt);
  int records = 0;
  for (const auto& child : children.Value()) records += child->Update(dt, geometry->Particles);
  return records;
}

void QXI_PSTree_Stem::BuildVertices(QXI_PtclSys_Mesh& mesh, int& cursor) {
  const auto& list = children.Value();
  // Reverse order matches Draw and the root, so a leaf's record index is the same in both passes.
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->BuildVertices(mesh, cursor);
}

void QXI_PSTree_Stem::Draw(QXI_PtclSys_Mesh& mesh, int& cursor, ID3DXEffect* effect, DS_ABRender& renderer,
                           int& pass) {
  const auto& list = children.Value();
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->Draw(mesh, cursor, effect, renderer, pass);
}

bool QXI_PSTree_Stem::Save(DS_IOF_Archive& archive) {
  // The stem's own head comes first, then the full node block; Load asks the archive for that
  // inner block's version.
  archive.WriteBlockHead(L"QXI_PSTree_Stem", 1);
  return QXI_PSTree_Node::Save(archive);
}

void QXI_PSTree_Stem::Load(DS_IOF_Archive& archive, int) {
  QXI_PSTree_Node::Load(archive, archive.ReadParentVersion());
}
