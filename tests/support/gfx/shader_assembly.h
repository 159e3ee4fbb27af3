#pragma once
#include <d3dx9.h>

#include <cstdint>
#include <string>
#include <vector>

// What the constant table says of one register binding.
struct ConstantTableEntry {
  std::string name;  // the effect parameter the register is read from
  D3DXREGISTER_SET set = D3DXRS_FLOAT4;
  UINT index = 0;
  UINT count = 1;  // registers taken
  D3DXPARAMETER_CLASS parameterClass = D3DXPC_VECTOR;
  D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
  UINT rows = 1;
  UINT columns = 4;
};

// Assembles shader assembly into byte code and adds the constant table that names each
// bound register, right after the version token, where the effect loader looks for it.
// Throws EffectWriterError with the assembler's message when the text does not assemble.
std::vector<uint32_t> AssembleWithConstantTable(const std::string& assembly,
                                                const std::vector<ConstantTableEntry>& entries);
