/*
 * Builds a D3DX constant table for the given register bindings and splices it into assembled
 * shader byte code as a comment token right after the version token. ByteTable lays out the table:
 * the header first, then a zeroed array of constant infos, then each entry's type info and name.
 * Offsets are only known once their data has been appended, so the header and the info array are
 * written again over their places at the end.
 */
#include "support/gfx/shader_assembly.h"

#include <cstring>

#include "player/render/com_ref.h"
#include "support/gfx/effect_writer.h"

namespace {

// Appends plain bytes and hands out their offsets from the table's start.
class ByteTable {
 public:
  uint32_t Add(const void* data, size_t size) {
    const uint32_t at = static_cast<uint32_t>(bytes_.size());
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return at;
  }
  uint32_t AddString(const std::string& text) { return Add(text.c_str(), text.size() + 1); }
  void PatchAt(uint32_t at, const void* data, size_t size) { std::memcpy(&bytes_[at], data, size); }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Every offset here counts from the table's own start, so the offsets stay valid once the table is
// copied in after the comment's tag.
std::vector<uint8_t> ConstantTable(DWORD version, const std::vector<ConstantTableEntry>& entries) {
  ByteTable table;
  D3DXSHADER_CONSTANTTABLE header{};
  header.Size = sizeof(header);
  header.Version = version;
  header.Constants = static_cast<DWORD>(entries.size());
  table.Add(&header, sizeof(header));
  std::vector<D3DXSHADER_CONSTANTINFO> infos(entries.size());
  // This only reserves zeroed room for the info array; the header copy already in the table still
  // lacks ConstantInfo until the patch below.
  header.ConstantInfo = table.Add(infos.data(), infos.size() * sizeof(infos[0]));

  for (size_t i = 0; i < entries.size(); ++i) {
    const ConstantTableEntry& e = entries[i];
    D3DXSHADER_TYPEINFO type{};
    type.Class = static_cast<WORD>(e.parameterClass);
    type.Type = static_cast<WORD>(e.type);
    type.Rows = static_cast<WORD>(e.rows);
    type.Columns = static_cast<WORD>(e.columns);
    // Each entry describes a single element, never an array.
    type.Elements = 1;
    infos[i].TypeInfo = table.Add(&type, sizeof(type));
    infos[i].Name = table.AddString(e.name);
    infos[i].RegisterSet = static_cast<WORD>(e.set);
    infos[i].RegisterIndex = static_cast<WORD>(e.index);
    infos[i].RegisterCount = static_cast<WORD>(e.count);
  }
  header.Creator = table.AddString("scene player test effects");
  header.Target = table.AddString("");
  // The patches must come after every Add, since only now does the header know its offsets and
  // each info its type and name offsets.
  table.PatchAt(0, &header, sizeof(header));
  table.PatchAt(header.ConstantInfo, infos.data(), infos.size() * sizeof(infos[0]));
  // Pads to whole 32-bit words because a comment token holds words; for example 45 bytes become
  // (45 + 3) & ~3 = 48.
  table.bytes().resize((table.bytes().size() + 3) & ~size_t{3});
  return std::move(table.bytes());
}

}  // namespace

std::vector<uint32_t> AssembleWithConstantTable(const std::string& assembly,
                                                const std::vector<ConstantTableEntry>& entries) {
  ComRef<ID3DXBuffer> code;
  ComRef<ID3DXBuffer> errors;
  const HRESULT hr = D3DXAssembleShader(assembly.c_str(), static_cast<UINT>(assembly.size()), nullptr,
                                        nullptr, 0, code.Receive(), errors.Receive());
  // At least two words are needed, since words[0] is read as the version and the words after it
  // are copied behind the table.
  if (FAILED(hr) || !code || code->GetBufferSize() < 2 * sizeof(uint32_t)) {
    std::string message = "shader does not assemble";
    if (errors && errors->GetBufferSize() > 0)
      message +=
          ": " + std::string(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    throw EffectWriterError(message + "\n" + assembly);
  }
  const auto* words = static_cast<const uint32_t*>(code->GetBufferPointer());
  const size_t count = code->GetBufferSize() / sizeof(uint32_t);

  const std::vector<uint8_t> table = ConstantTable(words[0], entries);
  // The comment size counts the CTAB tag and the table's words, but not the comment token itself.
  const size_t commentWords = 1 + table.size() / sizeof(uint32_t);  // the tag, then the table
  // The comment size field holds at most 0x7FFF words.
  if (commentWords > 0x7FFF) throw EffectWriterError("constant table too large");

  std::vector<uint32_t> out;
  out.reserve(count + 1 + commentWords);
  out.push_back(words[0]);
  out.push_back(D3DSIO_COMMENT | static_cast<uint32_t>(commentWords << D3DSI_COMMENTSIZE_SHIFT));
  out.push_back(MAKEFOURCC('C', 'T', 'A', 'B'));
  const size_t at = out.size();
  out.resize(at + table.size() / sizeof(uint32_t));
  std::memcpy(&out[at], table.data(), table.size());
  // The rest of the byte code follows, from the first word after the version token on.
  out.insert(out.end(), words + 1, words + count);
  return out;
}
