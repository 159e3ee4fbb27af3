// The effect interfaces' identifiers are in no import library: define them here, which
// needs this header first.
// clang-format off
#include <initguid.h>
// clang-format on

#include "support/gfx/recording_effect.h"

#include <algorithm>
#include <cstring>

// The pass count given here is what Begin and GetTechniqueDesc report, whatever effect bytes the
// factory received.
RecordingEffect::RecordingEffect(IDirect3DDevice9* device, UINT passes) : device_(device), passes_(passes) {}

// Handles are interned names. The set keeps each name's C string alive, and inserting an existing
// name returns the stored one, so the same name always yields the same pointer. Null stays null.
D3DXHANDLE RecordingEffect::Intern(const char* name) {
  return name ? names_.insert(name).first->c_str() : nullptr;
}

// Each recorded call is logged as the call name, a space, and the name NameOf gives the handle.
// CallCount matches against these whole strings.
void RecordingEffect::Call(const std::string& what, D3DXHANDLE handle) {
  record_->calls.push_back(what + " " + NameOf(handle));
}

// The last value set wins. A later call with fewer floats replaces the stored array rather than
// merging into it.
void RecordingEffect::StoreFloats(D3DXHANDLE parameter, const FLOAT* values, UINT count, const char* call) {
  Call(call, parameter);
  record_->floats[NameOf(parameter)].assign(values, values + count);
}

// IUnknown

HRESULT RecordingEffect::QueryInterface(REFIID riid, void** out) {
  // Every accepted identifier yields this same object with one more reference.
  if (riid == IID_IUnknown || riid == IID_ID3DXBaseEffect || riid == IID_ID3DXEffect) {
    *out = this;
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// The reference count is kept in the record rather than in the object, where a test can read it.
ULONG RecordingEffect::AddRef() { return static_cast<ULONG>(++record_->references); }

ULONG RecordingEffect::Release() {
  const long left = --record_->references;
  // At zero the effect deletes itself, so no member may be touched after this call returns zero.
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Descriptions and handles

HRESULT RecordingEffect::GetDesc(D3DXEFFECT_DESC* desc) {
  *desc = D3DXEFFECT_DESC{};
  // One technique is reported, with every other field zero.
  desc->Techniques = 1;
  return S_OK;
}

HRESULT RecordingEffect::GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) {
  *desc = D3DXPARAMETER_DESC{};
  // Because a handle is its name, the description's name is the handle re-interned.
  desc->Name = Intern(parameter);
  return S_OK;
}

HRESULT RecordingEffect::GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) {
  *desc = D3DXTECHNIQUE_DESC{};
  desc->Name = Intern(technique);
  desc->Passes = passes_;
  return S_OK;
}

HRESULT RecordingEffect::GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) {
  *desc = D3DXPASS_DESC{};
  desc->Name = Intern(pass);
  return S_OK;
}

HRESULT RecordingEffect::GetFunctionDesc(D3DXHANDLE, D3DXFUNCTION_DESC*) { return E_NOTIMPL; }
// Lookups by index, semantic or element find nothing. Only the by-name lookups return a handle,
// and they accept any name.
D3DXHANDLE RecordingEffect::GetParameter(D3DXHANDLE, UINT) { return nullptr; }
D3DXHANDLE RecordingEffect::GetParameterByName(D3DXHANDLE, const char* name) { return Intern(name); }
D3DXHANDLE RecordingEffect::GetParameterBySemantic(D3DXHANDLE, const char*) { return nullptr; }
D3DXHANDLE RecordingEffect::GetParameterElement(D3DXHANDLE, UINT) { return nullptr; }
D3DXHANDLE RecordingEffect::GetTechnique(UINT) { return nullptr; }
D3DXHANDLE RecordingEffect::GetTechniqueByName(const char* name) { return Intern(name); }
D3DXHANDLE RecordingEffect::GetPass(D3DXHANDLE, UINT) { return nullptr; }
D3DXHANDLE RecordingEffect::GetPassByName(D3DXHANDLE, const char* name) { return Intern(name); }
D3DXHANDLE RecordingEffect::GetFunction(UINT) { return nullptr; }
D3DXHANDLE RecordingEffect::GetFunctionByName(const char*) { return nullptr; }
D3DXHANDLE RecordingEffect::GetAnnotation(D3DXHANDLE, UINT) { return nullptr; }
D3DXHANDLE RecordingEffect::GetAnnotationByName(D3DXHANDLE, const char*) { return nullptr; }

// Recorded parameters

HRESULT RecordingEffect::SetFloat(D3DXHANDLE parameter, FLOAT f) {
  StoreFloats(parameter, &f, 1, "SetFloat");
  return S_OK;
}

HRESULT RecordingEffect::SetFloatArray(D3DXHANDLE parameter, const FLOAT* f, UINT count) {
  StoreFloats(parameter, f, count, "SetFloatArray");
  return S_OK;
}

HRESULT RecordingEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) {
  // The four components are read as a float array starting at x, since x, y, z and w are
  // contiguous floats.
  StoreFloats(parameter, &vector->x, 4, "SetVector");
  return S_OK;
}

HRESULT RecordingEffect::GetFloat(D3DXHANDLE parameter, FLOAT* f) {
  const auto found = record_->floats.find(NameOf(parameter));
  // Reading a parameter never set fails. Otherwise the first stored float is returned, so after
  // SetVector with (1,2,3,4), GetFloat gives 1.
  if (found == record_->floats.end() || found->second.empty()) return D3DERR_INVALIDCALL;
  *f = found->second.front();
  return S_OK;
}

HRESULT RecordingEffect::GetFloatArray(D3DXHANDLE parameter, FLOAT* f, UINT count) {
  const auto found = record_->floats.find(NameOf(parameter));
  // Asking for more floats than are stored fails. Asking for fewer copies the prefix, so 2 of a
  // stored 4 gives the first two.
  if (found == record_->floats.end() || found->second.size() < count) return D3DERR_INVALIDCALL;
  std::memcpy(f, found->second.data(), count * sizeof(FLOAT));
  return S_OK;
}

HRESULT RecordingEffect::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) {
  return GetFloatArray(parameter, &vector->x, 4);
}

HRESULT RecordingEffect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {
  Call("SetMatrix", parameter);
  record_->matrices[NameOf(parameter)] = *matrix;
  return S_OK;
}

HRESULT RecordingEffect::GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) {
  const auto found = record_->matrices.find(NameOf(parameter));
  if (found == record_->matrices.end()) return D3DERR_INVALIDCALL;
  *matrix = found->second;
  return S_OK;
}

HRESULT RecordingEffect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) {
  Call("SetTexture", parameter);
  // heldTextures_ keeps a ComRef shared from the texture for GetTexture to hand out, while the
  // record stores only the raw pointer.
  heldTextures_[NameOf(parameter)] = ComRef<IDirect3DBaseTexture9>::Share(texture);
  record_->textures[NameOf(parameter)] = texture;
  return S_OK;
}

HRESULT RecordingEffect::GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) {
  const auto found = heldTextures_.find(NameOf(parameter));
  *texture = found == heldTextures_.end() ? nullptr : ComRef(found->second).Detach();
  return S_OK;
}

// Accepted and not recorded: no caller of the player uses these.

HRESULT RecordingEffect::SetValue(D3DXHANDLE, const void*, UINT) { return S_OK; }
// For these kinds the setters succeed and the getters fail, so nothing written through them can be
// read back.
HRESULT RecordingEffect::GetValue(D3DXHANDLE, void*, UINT) { return D3DERR_INVALIDCALL; }
HRESULT RecordingEffect::SetBool(D3DXHANDLE, WINBOOL) { return S_OK; }
HRESULT RecordingEffect::GetBool(D3DXHANDLE, WINBOOL*) { return D3DERR_INVALIDCALL; }
HRESULT RecordingEffect::SetBoolArray(D3DXHANDLE, const WINBOOL*, UINT) { return S_OK; }
HRESULT RecordingEffect::GetBoolArray(D3DXHANDLE, WINBOOL*, UINT) { return D3DERR_INVALIDCALL; }
HRESULT RecordingEffect::SetInt(D3DXHANDLE, INT) { return S_OK; }
HRESULT RecordingEffect::GetInt(D3DXHANDLE, INT*) { return D3DERR_INVALIDCALL; }
HRESULT RecordingEffect::SetIntArray(D3DXHANDLE, const INT*, UINT) { return S_OK; }
HRESULT RecordingEffect::GetIntArray(D3DXHANDLE, INT*, UINT) { return D3DERR_INVALIDCALL; }
HRESULT RecordingEffect::SetVectorArray(D3DXHANDLE, const D3DXVECTOR4*, UINT) { return S_OK; }
HRESULT RecordingEffect::GetVectorArray(D3DXHANDLE, D3DXVECTOR4*, UINT) { return D3DERR_INVALIDCALL; }
HRESULT RecordingEffect::SetMatrixArray(D3DXHANDLE, const D3DXMATRIX*, UINT) { return S_OK; }
HRESULT RecordingEffect::GetMatrixArray(D3DXHANDLE, D3DXMATRIX*, UINT) { return D3DERR_INVALIDCALL; }
HRESULT RecordingEffect::SetMatrixPointerArray(D3DXHANDLE, const D3DXMATRIX**, UINT) { return S_OK; }
HRESULT RecordingEffect::GetMatrixPointerArray(D3DXHANDLE, D3DXMATRIX**, UINT) { return D3DERR_INVALIDCALL; }
HRESULT RecordingEffect::SetMatrixTranspose(D3DXHANDLE, const D3DXMATRIX*) { return S_OK; }
HRESULT RecordingEffect::GetMatrixTranspose(D3DXHANDLE, D3DXMATRIX*) { return D3DERR_INVALIDCALL; }
HRESULT RecordingEffect::SetMatrixTransposeArray(D3DXHANDLE, const D3DXMATRIX*, UINT) { return S_OK; }
HRESULT RecordingEffect::GetMatrixTransposeArray(D3DXHANDLE, D3DXMATRIX*, UINT) { return D3DERR_INVALIDCALL; }
HRESULT RecordingEffect::SetMatrixTransposePointerArray(D3DXHANDLE, const D3DXMATRIX**, UINT) { return S_OK; }
HRESULT RecordingEffect::GetMatrixTransposePointerArray(D3DXHANDLE, D3DXMATRIX**, UINT) {
  return D3DERR_INVALIDCALL;
}
HRESULT RecordingEffect::SetString(D3DXHANDLE, const char*) { return S_OK; }
HRESULT RecordingEffect::GetString(D3DXHANDLE, const char**) { return D3DERR_INVALIDCALL; }
// No shaders exist, so the out-pointer is nulled before failing.
HRESULT RecordingEffect::GetPixelShader(D3DXHANDLE, IDirect3DPixelShader9** shader) {
  *shader = nullptr;
  return D3DERR_INVALIDCALL;
}
HRESULT RecordingEffect::GetVertexShader(D3DXHANDLE, IDirect3DVertexShader9** shader) {
  *shader = nullptr;
  return D3DERR_INVALIDCALL;
}
HRESULT RecordingEffect::SetArrayRange(D3DXHANDLE, UINT, UINT) { return S_OK; }
HRESULT RecordingEffect::SetRawValue(D3DXHANDLE, const void*, UINT, UINT) { return S_OK; }

// Techniques and passes

HRESULT RecordingEffect::GetPool(ID3DXEffectPool** pool) {
  *pool = nullptr;
  return S_OK;
}

HRESULT RecordingEffect::SetTechnique(D3DXHANDLE technique) {
  Call("SetTechnique", technique);
  // Only the name is kept. Begin later snapshots it together with the floats.
  record_->technique = NameOf(technique);
  return S_OK;
}

// Re-interning returns the same pointer that GetTechniqueByName gives for that name, so the two
// handles compare equal.
D3DXHANDLE RecordingEffect::GetCurrentTechnique() { return Intern(record_->technique.c_str()); }
HRESULT RecordingEffect::ValidateTechnique(D3DXHANDLE) { return S_OK; }

// No fallback technique is ever offered; the result is always null.
HRESULT RecordingEffect::FindNextValidTechnique(D3DXHANDLE, D3DXHANDLE* next) {
  *next = nullptr;
  return S_OK;
}

// Every parameter is reported as used.
WINBOOL RecordingEffect::IsParameterUsed(D3DXHANDLE, D3DXHANDLE) { return TRUE; }

HRESULT RecordingEffect::Begin(UINT* passes, DWORD) {
  record_->calls.push_back("Begin");
  // Each Begin stores the current technique and a copy of all floats set so far. A test can then
  // check what a draw saw even after later sets change the values.
  record_->begun.emplace_back(record_->technique, record_->floats);
  // openBegins and openPasses count unbalanced calls. They are zero after a balanced frame and
  // stay positive when an End or EndPass is missing.
  ++record_->openBegins;
  // passes may be null, in which case the count is not written.
  if (passes) *passes = passes_;
  return S_OK;
}

HRESULT RecordingEffect::BeginPass(UINT pass) {
  // The pass index is logged, for example "BeginPass 0", but it is not checked against the pass
  // count.
  record_->calls.push_back("BeginPass " + std::to_string(pass));
  ++record_->openPasses;
  return S_OK;
}

HRESULT RecordingEffect::CommitChanges() { return S_OK; }

HRESULT RecordingEffect::EndPass() {
  record_->calls.push_back("EndPass");
  --record_->openPasses;
  return S_OK;
}

HRESULT RecordingEffect::End() {
  record_->calls.push_back("End");
  --record_->openBegins;
  return S_OK;
}

HRESULT RecordingEffect::GetDevice(IDirect3DDevice9** device) {
  *device = ComRef<IDirect3DDevice9>::Share(device_).Detach();
  return device_ ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT RecordingEffect::OnLostDevice() {
  record_->calls.push_back("OnLostDevice");
  return S_OK;
}

HRESULT RecordingEffect::OnResetDevice() {
  record_->calls.push_back("OnResetDevice");
  return S_OK;
}

// No state manager can be set, and getting one yields null.
HRESULT RecordingEffect::SetStateManager(ID3DXEffectStateManager*) { return E_NOTIMPL; }

HRESULT RecordingEffect::GetStateManager(ID3DXEffectStateManager** manager) {
  *manager = nullptr;
  return S_OK;
}

HRESULT RecordingEffect::BeginParameterBlock() { return E_NOTIMPL; }
D3DXHANDLE RecordingEffect::EndParameterBlock() { return nullptr; }
HRESULT RecordingEffect::ApplyParameterBlock(D3DXHANDLE) { return E_NOTIMPL; }
HRESULT RecordingEffect::DeleteParameterBlock(D3DXHANDLE) { return E_NOTIMPL; }

// Cloning is refused, with the out-pointer nulled first.
HRESULT RecordingEffect::CloneEffect(IDirect3DDevice9*, ID3DXEffect** effect) {
  *effect = nullptr;
  return E_NOTIMPL;
}

// The factory

RecordingEffects::RecordingEffects(UINT passes)
    : previous_(ReplaceEffectFactory(
          [this, passes](IDirect3DDevice9* device, const void* bytes, UINT size, ID3DXEffect** effect) {
            // Every effect made while this object lives is a RecordingEffect with the given pass
            // count, whatever the bytes contain. The lambda captures this, so it relies on the
            // destructor removing it from the factory.
            auto* made = new RecordingEffect(device, passes);
            const auto* first = static_cast<const uint8_t*>(bytes);
            // With null bytes the record's bytes stay empty instead of size bytes being read.
            // RecordMadeFrom later finds effects by comparing these bytes.
            if (first) made->record()->bytes.assign(first, first + size);
            // Records are appended in the order the effects are made.
            made_.push_back(made->record());
            *effect = made;
            return S_OK;
          })) {}

// Puts back the factory that was replaced at construction.
RecordingEffects::~RecordingEffects() { ReplaceEffectFactory(std::move(previous_)); }

const EffectRecord* RecordMadeFrom(const std::vector<std::shared_ptr<EffectRecord>>& made,
                                   const std::vector<uint8_t>& bytes) {
  // The first record whose stored bytes equal `bytes` exactly is returned, or null when none does.
  for (const auto& record : made)
    if (record->bytes == bytes) return record.get();
  return nullptr;
}

int CallCount(const EffectRecord& record, const std::string& call) {
  // Only whole entries are counted, so "Begin" does not match "BeginPass 0".
  return static_cast<int>(std::count(record.calls.begin(), record.calls.end(), call));
}
