#pragma once
#include <memory>

#include "core/links/named_file_link_data.h"
#include "core/params/colour_params.h"
#include "core/params/font_data.h"
#include "core/params/media_param_t.h"
#include "core/params/scaled_param.h"
#include "core/registry/registry.h"

// Where the frames of a texture come from: a linked-file record whose image links name the
// stored images. The classes differ only in how an editor made those images and in the
// descriptive fields they keep; the player never draws a source, it fetches the frames
// through the document.
//
// Stored as the class block (tag, version 1, own fields), then the base block
// "QXI_TextureSRC", version 1, with the linked-file record.
class QXI_TextureSRC : public DS_NamedFileLinkData, public DS_IOF_Item, public IOF_Family<QXI_TextureSRC> {
 public:
  // One frame: an image link named by a fresh GUID.
  QXI_TextureSRC();
  explicit QXI_TextureSRC(const DS_NamedFileLinkData& record) : DS_NamedFileLinkData(record) {}

  virtual std::unique_ptr<QXI_TextureSRC> Clone() const = 0;

  // The particle image's atlas: columns, rows, and the mode (0 animate the cells, 1 a
  // random cell each). The mode is the record's integer, whose 0 also means that a frame
  // speed is used as it stands.
  uint32_t AtlasColumns() const { return gridColumns; }
  uint32_t AtlasRows() const { return gridRows; }
  int AtlasMode() const { return speedInPercent.Value(); }
  const DX_SmartPnt& Position() const { return position; }

  // The base block.
  void Load(DS_IOF_Archive& archive, int version);

 protected:
  void SaveBaseBlock(DS_IOF_Archive& archive) const;
};

// A source whose image was a module resource.
class QXI_ResIDTex : public QXI_TextureSRC {
 public:
  using QXI_TextureSRC::QXI_TextureSRC;
  std::unique_ptr<QXI_TextureSRC> Clone() const override;
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
};

// A source whose image was an image file.
class QXI_ImgFileTex : public QXI_TextureSRC {
 public:
  std::unique_ptr<QXI_TextureSRC> Clone() const override;
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);
};

// A generated soft circle. Its fields describe the circle for an editor; they are kept and
// copied only.
class QXI_SoftCircleTex : public QXI_TextureSRC {
 public:
  std::unique_ptr<QXI_TextureSRC> Clone() const override;
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamTB<unsigned int> first;
  MediaParamTB<unsigned int> second;
  MediaParamTB<int> third;
};

// Rendered text; its fields are kept and copied only.
class QXI_TextTexure : public QXI_TextureSRC {
 public:
  std::unique_ptr<QXI_TextureSRC> Clone() const override;
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamTB<qxi_string> text;
  MediaParamTB<FontData> font;
  MediaParamTB<int> integer;
  SmartCOLORREF colour;
  MediaParamTB<unsigned int> first;  // read with change notification
  MediaParamTB<unsigned int> second;
};

// A polygon; its fields are kept and copied only.
class QXI_PolygonTex : public QXI_TextureSRC {
 public:
  std::unique_ptr<QXI_TextureSRC> Clone() const override;
  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  MediaParamTB<unsigned int> first;
  MediaParamTB<unsigned int> second;
  UINTSclaleTo<float> scaled;  // read with change notification
  MediaParamTB<int> fourth;
  MediaParamTB<int> fifth;
};
