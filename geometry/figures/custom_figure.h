#pragma once
#include <memory>
#include <vector>

#include "core/params/media_param_t.h"
#include "core/params/safe_ptr.h"
#include "geometry/figures/vfigure.h"

// A parameter holding a shared emit figure (a rectangle made by class name unless set
// otherwise), with the controls that figure published.
class QXI_CustomFigure : public MediaParamT<DS_SafePtr<QXI_VFigure>> {
 public:
  QXI_CustomFigure();
  // Shares the figure; published controls belong to the original.
  QXI_CustomFigure(const QXI_CustomFigure& other) : MediaParamT<DS_SafePtr<QXI_VFigure>>(other) {}
  QXI_CustomFigure& operator=(const QXI_CustomFigure&) = delete;

  // Makes `figure` the value when it is another object (undoable, controls but `source`
  // told), then drops the published controls and lets the figure publish its own.
  void SetFigure(const DS_SafePtr<QXI_VFigure>& figure, MediaControl* source = nullptr);
  void SetRectFigure(unsigned int width, unsigned int height);
  // A sector from the centre out to `radius`, spread `width` degrees about `direction`.
  void SetSectorFigure(unsigned int direction, unsigned int width, unsigned int radius);

 private:
  std::vector<std::unique_ptr<MediaControl>> published_;
};
