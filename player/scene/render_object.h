#pragma once
#include <windows.h>

#include <memory>

#include "player/scene/object_data.h"

class DS_ABRender;

// The run-time half of a scene object, known in the render-object registry by its data's
// GUID while it lives.
class QXI_RenderObj {
 public:
  // Gives the data a fresh GUID unless it has one and keeps it, then registers this object
  // under that GUID, replacing any object stored under it.
  explicit QXI_RenderObj(QXI_RenderObjData* data);
  QXI_RenderObj(const QXI_RenderObj&) = delete;
  QXI_RenderObj& operator=(const QXI_RenderObj&) = delete;
  // Leaves the registry if it still holds this object there. The id is the one registered:
  // by now a derived object may have deleted the data.
  virtual ~QXI_RenderObj();

  virtual void Draw(DS_ABRender& renderer) {}
  // Takes the capture passes it announced (one PassControl each, more following), then
  // draws. `pass` is the slide's count of passes still to come. A consumer's one pass is
  // taken by the renderer before it draws, so it takes none here.
  virtual void Render(DS_ABRender& renderer, int& pass);
  // How many capture passes the object takes before it draws: a count, so that an object
  // with several glows announces each.
  virtual int NeedsPrepass() const { return 0; }
  // Whether the object reads the scene drawn behind it (a consumer of the capture).
  virtual bool IsConsumer() const { return false; }
  // Whether the object writes colour already weighed by its alpha, so that the consumer
  // after it adds it with source blend ONE.
  virtual bool DrawsPremultiplied() const { return false; }
  virtual bool SetEnabled(bool enabled) { return enabled_ = enabled; }
  // Resets the data's current timeline and restarts the data.
  virtual void Restart() { RestartData(); }
  virtual QXI_SmartTiming* GetTiming() { return &data_->timing; }
  virtual void Update(float localTime) = 0;

  // One frame at slide time `time`: the local time moves by the time passed, at the
  // timeline's rate in apply mode 2; then Update.
  void Tick(float time);
  void RestartIfEnabled();
  // Lets the current timeline find what it follows, once all objects of the slide exist.
  void ResolveTimingLinks() { data_->timing.Current()->ResolveLinks(); }
  void ReleaseDataDeviceObjects() { data_->ReleaseDeviceObjects(); }

  bool IsEnabled() const { return enabled_; }
  QXI_RenderObjData* Data() const { return data_; }

 private:
  void RestartData();

  bool enabled_ = true;
  QXI_RenderObjData* data_;
  GUID registeredId_{};
};

// The run-time scene object. It owns the clone of the persistent object it was made from.
class DS_ABObj : public QXI_RenderObj {
 public:
  explicit DS_ABObj(DS_ABObj_Constructor* owner) : QXI_RenderObj(owner), owner_(owner) {}
  // Removes the owner's id from the registry while the entry is this object: a newer object
  // of the same id (a document read again) keeps its entry.
  ~DS_ABObj() override;

  // Lets the object follow a change of the scene size; nothing by default.
  virtual void RefreshViewRect() {}
  virtual int GetKind() const { return owner_->GetKind(); }
  // Whether the object covers the client point (x, y); no by default.
  virtual bool HitTest(POINT point) { return false; }
  virtual bool CollectScreenRects(std::vector<FloatRect>& rects) { return owner_->CollectScreenRects(rects); }
  void CollectImageLinks(std::vector<ImageLinkRecord>& links) { owner_->CollectImageLinks(links); }
  int OnMouseOver(int x, int y) { return owner_->OnMouseOver(x, y); }
  void OnClick(int x, int y) { owner_->OnClick(x, y); }

  DS_ABObj_Constructor* Owner() const { return owner_.get(); }

 private:
  std::unique_ptr<DS_ABObj_Constructor> owner_;
};
