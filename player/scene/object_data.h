#pragma once
#include <guiddef.h>

#include <cstdint>
#include <vector>

#include "core/links/image_file_link.h"
#include "core/params/colour_params.h"
#include "core/params/media_param_t.h"
#include "core/timing/smart_timing.h"
#include "player/render/float_rect.h"

class DS_ABObj;
class QXI_RandomTimeLine;

// What an object shows as its picture in a list of objects: an image link (null for none),
// two words whose meaning each family fixes, and the width of one frame as a fraction of
// the image.
struct PreviewImage {
  const DS_ImageFileLink* image = nullptr;
  uint32_t mode = 0;
  uint32_t extra = 0;
  float frameWidth = 1.0f;
};

// An image an object shows, with the colour it is tinted by (a COLORREF).
struct ImageLinkRecord {
  DS_ImageFileLink image;
  unsigned long colour = kWhite;
};

// The persistent base of every scene object: whether it is enabled, its timing and clock,
// and the GUID its run-time object is known by.
class QXI_RenderObjData : public DS_IOF_Item {
 public:
  QXI_RenderObjData() = default;
  QXI_RenderObjData(const QXI_RenderObjData&) = default;
  QXI_RenderObjData& operator=(const QXI_RenderObjData&) = delete;

  bool Save(DS_IOF_Archive& archive) override;
  // The fields after the block head: the id, the timing block and, from version 2, the
  // enabled value.
  void Load(DS_IOF_Archive& archive, int version);

  // Fits a random timeline to the object; only sound objects do.
  virtual bool ApplyTo(QXI_RandomTimeLine* target, bool flag) { return false; }
  virtual void Restart() {}
  virtual void RestoreDeviceObjects() {}
  virtual void ReleaseDeviceObjects() {}

  // A slide restarts only objects whose value is non-zero.
  MediaParamT<int> enabled{1};
  QXI_SmartTiming timing;
  GUID id{};
  // While set, a run-time object keeps this GUID (a fresh one is given only when there is
  // none). Also called the placement flag. Not stored.
  bool keepId = true;
};

// The persistent scene object that makes its run-time object on a clone of itself.
class DS_ABObj_Constructor : public QXI_RenderObjData {
 public:
  DS_ABObj_Constructor() = default;
  DS_ABObj_Constructor(const DS_ABObj_Constructor&) = default;

  bool Save(DS_IOF_Archive& archive) override;
  void Load(DS_IOF_Archive& archive, int version);

  // Whether the object takes the cursor at (x, y); 0 for no.
  virtual int OnMouseOver(int x, int y) { return 0; }
  virtual void OnClick(int x, int y) {}
  // Appends the screen area the object covers and answers whether it covers the whole
  // scene: the current context's scene rectangle by default; effects give their own.
  virtual bool CollectScreenRects(std::vector<FloatRect>& rects);
  virtual int GetKind() const { return 3; }
  // Fills `record` with the object's picture and returns it: none by default. `play` lets
  // an object that has a sound sound it as well.
  virtual PreviewImage& GetPreviewImage(PreviewImage& record, bool play);
  // Appends the images the object shows; none by default.
  virtual void CollectImageLinks(std::vector<ImageLinkRecord>& links) {}
  // The run-time object, made on a clone of this object.
  virtual DS_ABObj* CreateRenderObject() = 0;
  // Gives the object's own resource keys fresh GUIDs; effects do.
  virtual void RenewIds() {}
  // The folder, below the tool's own, where presets of the object's kind are kept.
  virtual qxi_string GetPresetFolder() const { return L"\\Aniamtions Presets\\"; }

  // 100 is no offset under a camera move.
  MediaParamT<int> depth{100};
  qxi_string name;
  // Set by the scene-object classes; copied, never stored.
  uint32_t category = 0;
};
