/*
 * The scene object owns the root of a node tree and a playback speed. Making a render object
 * clones it, with the clone sharing the tree, and prepares the tree through the clone. Each update
 * advances the clone's speed clock, runs one frame of the tree, sizes the object's records to the
 * count returned and fills their vertices starting from index 0.
 */
#include "particles_nodes/system/constructor.h"

#include "core/params/param_archive.h"

// ---- constructor

QXI_PtclSys_Constructor::QXI_PtclSys_Constructor() : root(new QXI_PtclSysNode_Root()) {
  speed.SetScale(0.01f);
  speed.Set(100);
}

void QXI_PtclSys_Constructor::Restart() {
  if (!root) return;
  root->Reset();
  root->TakeParentParticles(ParticleList());
}

void QXI_PtclSys_Constructor::PrepareTree() {
  if (!root) return;
  root->Prepare();
  root->TakeParentParticles(ParticleList());
}

DS_ABObj* QXI_PtclSys_Constructor::CreateRenderObject() {
  // The object wraps the clone before its tree is prepared; the clone is what Update later
  // advances.
  QXI_PtclSys_Constructor* copy = Clone();
  auto* obj = new QXI_PtclSys_Obj(copy);
  copy->PrepareTree();
  return obj;
}

int QXI_PtclSys_Constructor::AdvanceTime(QXI_PtclSys_Obj& obj, float time) {
  speed.Advance(time);
  const int count =
      root ? root->RunFrame(timing.applyMode.Value(), speed.step, timing.Current()->GetValue()) : 0;
  // A negative count resizes to no records, never to a huge size_t.
  obj.records.resize(static_cast<size_t>(count > 0 ? count : 0));
  int index = 0;
  if (root) root->BuildVertices(obj, index);
  return count;
}

bool QXI_PtclSys_Constructor::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSys_Constructor", 2);
  // Without a tree an empty root stands in, so that the speed is not read as its tag.
  if (root) {
    root->Save(archive);
  } else {
    QXI_PtclSysNode_Root().Save(archive);
  }
  SaveParam(archive, speed);
  return DS_ABObj_Constructor::Save(archive);
}

void QXI_PtclSys_Constructor::Load(DS_IOF_Archive& archive, int version) {
  std::unique_ptr<QXI_PtclSysNode_Root> read = QXI_IOF_Item::ReadByClassName<QXI_PtclSysNode_Root>(archive);
  root = DS_SafePtr<QXI_PtclSysNode_Root>(read.release());
  // Version 1 stored no speed, so the default of 100 at scale 0.01 stays.
  if (version >= 2) LoadParam(archive, speed);
  DS_ABObj_Constructor::Load(archive, archive.ReadParentVersion());
}

// ---- builder

bool QXI_PtclSys_Builder::Save(DS_IOF_Archive& archive) {
  archive.WriteBlockHead(L"QXI_PtclSys_Builder", 1);
  return QXI_PtclSys_Constructor::Save(archive);
}

void QXI_PtclSys_Builder::Load(DS_IOF_Archive& archive, int) {
  QXI_PtclSys_Constructor::Load(archive, archive.ReadParentVersion());
}

// ---- run-time object

void QXI_PtclSys_Obj::Render(DS_ABRender& renderer, int& pass) {
  // A disabled object announced no pass, so none is taken.
  if (!IsEnabled() || !system_->root) return;
  int index = 0;
  system_->root->Draw(*this, index, renderer, pass);
}

int QXI_PtclSys_Obj::NeedsPrepass() const {
  // Both must hold for the tree to be asked; otherwise the answer is 0 passes.
  return IsEnabled() && system_->root ? system_->root->CountPrepasses() : 0;
}
