#pragma once
#include <d3dx9.h>

#include <cstdint>
#include <vector>

#include "core/params/area_params.h"
#include "core/params/scaled_param.h"
#include "objects/text/text_base.h"
#include "player/render/com_ref.h"

// The light of a three-dimensional text: an ambient level and the direction of one
// directional light, given by two angles in degrees.
struct TextLightParams {
  // x = cos a, y = cos b sin a, z the rest of a unit vector (0 when x and y already
  // exceed it, so that no angle gives a NaN).
  D3DXVECTOR3 GetDirection() const;

  MediaParamT<unsigned int> ambient;
  MediaParamT<unsigned int> angleB{90};
  MediaParamT<unsigned int> angleA{90};
  // Stored; drawing does not look at it.
  int enabled = 1;
};

// The text's mesh as the project stores it: counts and format, then the raw vertices,
// three 16-bit indices per face and one attribute (the letter's subset) per face.
struct TextMeshRecord {
  int faceCount = 0, vertexCount = 0, options = 0, fvf = 0, stride = 0;
  std::vector<uint8_t> vertices;
  std::vector<uint16_t> indices;
  std::vector<uint32_t> attributes;

  // True when a mesh can be made from the record without reading past its data.
  bool Buildable() const;
};

// Reads the record's counts and always consumes its vertex, index and attribute bytes,
// so that the stream stays aligned whatever the counts; bytes that cannot follow end it.
void ReadTextMeshRecord(DS_IOF_Archive& archive, TextMeshRecord& record);
void WriteTextMeshRecord(DS_IOF_Archive& archive, const TextMeshRecord& record);
// The mesh of a buildable record, or null.
ComRef<ID3DXMesh> BuildTextMesh(const TextMeshRecord& record, IDirect3DDevice9* device);

// Text as a lit mesh, one subset per letter (subset 0 is not drawn). The whole text
// spins, swings or pulses about a pivot (motion modes 1 to 4), each letter runs its own
// staggered animation (effects 1 to 6), and the line of letters may bend along an arc.
class QXI_3DTex : public QXI_Text {
 public:
  static constexpr int kVersion = 2;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  void Prepare() override;
  void Restart() override;
  void Draw(DS_ABRender& renderer) override;
  void Update(float time) override;
  QXI_Text* Clone() const override { return new QXI_3DTex(*this); }

  // The base matrix: the font size's scaling, turned over about x, with the text quad's
  // centre moved to the position offset.
  D3DXMATRIX BaseMatrix() const;
  // The whole text's motion for the motion clock's time.
  D3DXMATRIX MotionMatrix() const;
  // Letter i's matrix at local letter time ti, before the arc.
  D3DXMATRIX LetterMatrix(int i, float ti) const;
  // The arc's bend of letter i (identity when the arc angle is 0).
  D3DXMATRIX ArcMatrix(int i) const;

  D3DXVECTOR3 offset{0, 0, 0};
  UINTSclaleTo<float> depth{0.01f, 0.0f, 0};
  TextLightParams light;
  // 0 x, 1 y, 2 z.
  MediaParamT<int> motionAxis;
  MediaParamT<int> motionMode;
  UINTSclaleTo<float> motionAmplitude{1.0f, 0.0f, 0};
  UINTSclaleTo<float> motionSpeed{0.01f, 0.0f, 100};
  MediaParamT<int> letterEffect;
  MediaParamT<int> letterPeriodic;
  MediaParamT<unsigned int> letterAmplitude;
  UINTSclaleTo<float> letterSpeed{0.01f, 0.0f, 100};
  // Seconds between neighbouring letters.
  UINTSclaleTo<float> letterDelay{0.01f, 0.0f, 0};
  UINTSclaleTo<float> letterPeriod{0.01f, 0.0f, 0};
  TextMeshRecord meshRecord;
  // Corners 0 and 3 are opposite corners; scene pixels.
  MediaQuad quad;
  std::vector<MediaQuad> letterQuads;
  // Degrees; 0 keeps the letters on a straight line.
  MediaParamT<unsigned int> arcAngle;
  MediaParamT<int> arcDirection;
  // Held from the archive, meaning unknown.
  int heldValue = 0;

  // ---- run-time state ----------------------------------------------------------------------
  ComRef<ID3DXMesh> mesh;  // shared by copies
  D3DXMATRIX objectMatrix;
  std::vector<D3DXMATRIX> letterMatrices;
  float letterLast = 0, letterStep = 0, letterLocal = 0;
  float motionLast = 0, motionStep = 0, motionLocal = 0;
};
