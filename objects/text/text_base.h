#pragma once
#include "core/params/colour_params.h"
#include "core/params/media_param_t.h"
#include "player/scene/render_object.h"

class DS_ABRender;

// What every text picture object says about its text: the string, the font, its colour,
// and where the text sits in its box. Only the placement and the font size reach drawing;
// the picture of the text itself is stored in the project.
struct TextParams {
  // The block version Save writes; from 2 on the block holds the third placement.
  static constexpr int kVersion = 2;
  static constexpr int kFontVersion = 1;

  MediaParamT<qxi_string> text;
  MediaParamT<qxi_string> face;
  MediaParamT<unsigned int> size;
  MediaParamT<int> fontValueA;
  MediaParamT<int> fontValueB;
  SmartCOLORREF fontColour;
  // 0 left or top, 1 middle, 2 right or bottom.
  MediaParamT<int> verticalPlacement;
  MediaParamT<int> horizontalPlacement;
  MediaParamT<int> thirdPlacement;
};

// The block version, the text, the font block (its version, face, size, two values, the
// colour with its percentage), the two placements and, from block version 2, the third.
// Straight into the values except the percentage, which is set.
void ReadTextParams(DS_IOF_Archive& archive, TextParams& params);
void WriteTextParams(DS_IOF_Archive& archive, const TextParams& params);

// The persistent base of the text objects drawn from stored pictures. Its run-time object
// is a QXI_TextObj on a clone, which is prepared and restarted as soon as it is made.
class QXI_Text : public DS_ABObj_Constructor {
 public:
  static constexpr int kVersion = 1;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
  DS_ABObj* CreateRenderObject() override;

  // Fetches what drawing needs from the current document and lays the text out.
  virtual void Prepare() = 0;
  virtual void Draw(DS_ABRender& renderer) = 0;
  virtual void Update(float time) = 0;
  virtual QXI_Text* Clone() const = 0;

  TextParams params;
};

// The run-time object of the text picture objects: it forwards the frame to its clone.
class QXI_TextObj : public DS_ABObj {
 public:
  explicit QXI_TextObj(QXI_Text* text) : DS_ABObj(text), text_(text) {}

  void Draw(DS_ABRender& renderer) override { text_->Draw(renderer); }
  void Update(float time) override { text_->Update(time); }

  QXI_Text& Text() const { return *text_; }

 private:
  QXI_Text* text_;  // owned through DS_ABObj
};
