#pragma once
#include <d3dx9.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "player/render/com_ref.h"
#include "player/render/effect_factory.h"

// What one recording effect was asked to do. The test keeps it after the effect is gone.
struct EffectRecord {
  // In call order: "SetTechnique <name>", "SetTexture <name>", "SetFloat <name>",
  // "SetFloatArray <name>", "SetMatrix <name>", "Begin", "BeginPass <n>", "EndPass", "End",
  // "OnLostDevice", "OnResetDevice".
  std::vector<std::string> calls;
  std::string technique;                                   // the last one set
  std::map<std::string, std::vector<float>> floats;        // SetFloat, SetFloatArray, SetVector
  std::map<std::string, D3DXMATRIX> matrices;              // SetMatrix
  std::map<std::string, IDirect3DBaseTexture9*> textures;  // SetTexture (held by the effect)
  std::vector<uint8_t> bytes;                              // what the factory was given
  // At each Begin: the technique and the floats set by then.
  std::vector<std::pair<std::string, std::map<std::string, std::vector<float>>>> begun;
  long references = 1;
  int openBegins = 0;  // Begin without End yet
  int openPasses = 0;  // BeginPass without EndPass yet

  bool Balanced() const { return openBegins == 0 && openPasses == 0; }
};

// An ID3DXEffect that records techniques, parameters, passes and references instead of
// running shaders. Inside its passes the device keeps the fixed-function states that are
// set, so draws still give pixels. Every handle is taken as a name; the ...ByName lookups
// find every name. It deletes itself at its last Release.
class RecordingEffect final : public ID3DXEffect {
 public:
  explicit RecordingEffect(IDirect3DDevice9* device, UINT passes = 1);
  const std::shared_ptr<EffectRecord>& record() const { return record_; }

  // IUnknown
  STDMETHOD(QueryInterface)(REFIID riid, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  // ID3DXBaseEffect
  STDMETHOD(GetDesc)(D3DXEFFECT_DESC* desc) override;
  STDMETHOD(GetParameterDesc)(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override;
  STDMETHOD(GetTechniqueDesc)(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override;
  STDMETHOD(GetPassDesc)(D3DXHANDLE pass, D3DXPASS_DESC* desc) override;
  STDMETHOD(GetFunctionDesc)(D3DXHANDLE shader, D3DXFUNCTION_DESC* desc) override;
  STDMETHOD_(D3DXHANDLE, GetParameter)(D3DXHANDLE parameter, UINT index) override;
  STDMETHOD_(D3DXHANDLE, GetParameterByName)(D3DXHANDLE parameter, const char* name) override;
  STDMETHOD_(D3DXHANDLE, GetParameterBySemantic)(D3DXHANDLE parameter, const char* semantic) override;
  STDMETHOD_(D3DXHANDLE, GetParameterElement)(D3DXHANDLE parameter, UINT index) override;
  STDMETHOD_(D3DXHANDLE, GetTechnique)(UINT index) override;
  STDMETHOD_(D3DXHANDLE, GetTechniqueByName)(const char* name) override;
  STDMETHOD_(D3DXHANDLE, GetPass)(D3DXHANDLE technique, UINT index) override;
  STDMETHOD_(D3DXHANDLE, GetPassByName)(D3DXHANDLE technique, const char* name) override;
  STDMETHOD_(D3DXHANDLE, GetFunction)(UINT index) override;
  STDMETHOD_(D3DXHANDLE, GetFunctionByName)(const char* name) override;
  STDMETHOD_(D3DXHANDLE, GetAnnotation)(D3DXHANDLE object, UINT index) override;
  STDMETHOD_(D3DXHANDLE, GetAnnotationByName)(D3DXHANDLE object, const char* name) override;
  STDMETHOD(SetValue)(D3DXHANDLE parameter, const void* data, UINT bytes) override;
  STDMETHOD(GetValue)(D3DXHANDLE parameter, void* data, UINT bytes) override;
  STDMETHOD(SetBool)(D3DXHANDLE parameter, WINBOOL b) override;
  STDMETHOD(GetBool)(D3DXHANDLE parameter, WINBOOL* b) override;
  STDMETHOD(SetBoolArray)(D3DXHANDLE parameter, const WINBOOL* b, UINT count) override;
  STDMETHOD(GetBoolArray)(D3DXHANDLE parameter, WINBOOL* b, UINT count) override;
  STDMETHOD(SetInt)(D3DXHANDLE parameter, INT n) override;
  STDMETHOD(GetInt)(D3DXHANDLE parameter, INT* n) override;
  STDMETHOD(SetIntArray)(D3DXHANDLE parameter, const INT* n, UINT count) override;
  STDMETHOD(GetIntArray)(D3DXHANDLE parameter, INT* n, UINT count) override;
  STDMETHOD(SetFloat)(D3DXHANDLE parameter, FLOAT f) override;
  STDMETHOD(GetFloat)(D3DXHANDLE parameter, FLOAT* f) override;
  STDMETHOD(SetFloatArray)(D3DXHANDLE parameter, const FLOAT* f, UINT count) override;
  STDMETHOD(GetFloatArray)(D3DXHANDLE parameter, FLOAT* f, UINT count) override;
  STDMETHOD(SetVector)(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
  STDMETHOD(GetVector)(D3DXHANDLE parameter, D3DXVECTOR4* vector) override;
  STDMETHOD(SetVectorArray)(D3DXHANDLE parameter, const D3DXVECTOR4* vector, UINT count) override;
  STDMETHOD(GetVectorArray)(D3DXHANDLE parameter, D3DXVECTOR4* vector, UINT count) override;
  STDMETHOD(SetMatrix)(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
  STDMETHOD(GetMatrix)(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
  STDMETHOD(SetMatrixArray)(D3DXHANDLE parameter, const D3DXMATRIX* matrix, UINT count) override;
  STDMETHOD(GetMatrixArray)(D3DXHANDLE parameter, D3DXMATRIX* matrix, UINT count) override;
  STDMETHOD(SetMatrixPointerArray)(D3DXHANDLE parameter, const D3DXMATRIX** matrix, UINT count) override;
  STDMETHOD(GetMatrixPointerArray)(D3DXHANDLE parameter, D3DXMATRIX** matrix, UINT count) override;
  STDMETHOD(SetMatrixTranspose)(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
  STDMETHOD(GetMatrixTranspose)(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
  STDMETHOD(SetMatrixTransposeArray)(D3DXHANDLE parameter, const D3DXMATRIX* matrix, UINT count) override;
  STDMETHOD(GetMatrixTransposeArray)(D3DXHANDLE parameter, D3DXMATRIX* matrix, UINT count) override;
  STDMETHOD(SetMatrixTransposePointerArray)
  (D3DXHANDLE parameter, const D3DXMATRIX** matrix, UINT count) override;
  STDMETHOD(GetMatrixTransposePointerArray)(D3DXHANDLE parameter, D3DXMATRIX** matrix, UINT count) override;
  STDMETHOD(SetString)(D3DXHANDLE parameter, const char* string) override;
  STDMETHOD(GetString)(D3DXHANDLE parameter, const char** string) override;
  STDMETHOD(SetTexture)(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;
  STDMETHOD(GetTexture)(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) override;
  STDMETHOD(GetPixelShader)(D3DXHANDLE parameter, IDirect3DPixelShader9** shader) override;
  STDMETHOD(GetVertexShader)(D3DXHANDLE parameter, IDirect3DVertexShader9** shader) override;
  STDMETHOD(SetArrayRange)(D3DXHANDLE parameter, UINT start, UINT end) override;

  // ID3DXEffect
  STDMETHOD(GetPool)(ID3DXEffectPool** pool) override;
  STDMETHOD(SetTechnique)(D3DXHANDLE technique) override;
  STDMETHOD_(D3DXHANDLE, GetCurrentTechnique)() override;
  STDMETHOD(ValidateTechnique)(D3DXHANDLE technique) override;
  STDMETHOD(FindNextValidTechnique)(D3DXHANDLE technique, D3DXHANDLE* next) override;
  STDMETHOD_(WINBOOL, IsParameterUsed)(D3DXHANDLE parameter, D3DXHANDLE technique) override;
  STDMETHOD(Begin)(UINT* passes, DWORD flags) override;
  STDMETHOD(BeginPass)(UINT pass) override;
  STDMETHOD(CommitChanges)() override;
  STDMETHOD(EndPass)() override;
  STDMETHOD(End)() override;
  STDMETHOD(GetDevice)(IDirect3DDevice9** device) override;
  STDMETHOD(OnLostDevice)() override;
  STDMETHOD(OnResetDevice)() override;
  STDMETHOD(SetStateManager)(ID3DXEffectStateManager* manager) override;
  STDMETHOD(GetStateManager)(ID3DXEffectStateManager** manager) override;
  STDMETHOD(BeginParameterBlock)() override;
  STDMETHOD_(D3DXHANDLE, EndParameterBlock)() override;
  STDMETHOD(ApplyParameterBlock)(D3DXHANDLE block) override;
  STDMETHOD(DeleteParameterBlock)(D3DXHANDLE block) override;
  STDMETHOD(CloneEffect)(IDirect3DDevice9* device, ID3DXEffect** effect) override;
  STDMETHOD(SetRawValue)(D3DXHANDLE parameter, const void* data, UINT offset, UINT bytes) override;

 private:
  ~RecordingEffect() = default;
  // Keeps `name` for the effect's life and gives it back as a handle.
  D3DXHANDLE Intern(const char* name);
  static std::string NameOf(D3DXHANDLE handle) { return handle ? handle : ""; }
  void Call(const std::string& what, D3DXHANDLE handle);
  void StoreFloats(D3DXHANDLE parameter, const FLOAT* values, UINT count, const char* call);

  IDirect3DDevice9* device_;
  UINT passes_;
  std::shared_ptr<EffectRecord> record_ = std::make_shared<EffectRecord>();
  std::set<std::string> names_;
  std::map<std::string, ComRef<IDirect3DBaseTexture9>> heldTextures_;
};

// While it lives, every effect made from stored bytes (CreateEffectFromBytes) is a new
// RecordingEffect with `passes` passes; the records come in order of creation.
class RecordingEffects {
 public:
  explicit RecordingEffects(UINT passes = 1);
  ~RecordingEffects();
  RecordingEffects(const RecordingEffects&) = delete;
  RecordingEffects& operator=(const RecordingEffects&) = delete;

  const std::vector<std::shared_ptr<EffectRecord>>& made() const { return made_; }

 private:
  std::vector<std::shared_ptr<EffectRecord>> made_;
  EffectFactory previous_;
};

// The record of the effect made from `bytes`; null when none was made from them.
const EffectRecord* RecordMadeFrom(const std::vector<std::shared_ptr<EffectRecord>>& made,
                                   const std::vector<uint8_t>& bytes);
// How many times `call` was made.
int CallCount(const EffectRecord& record, const std::string& call);
