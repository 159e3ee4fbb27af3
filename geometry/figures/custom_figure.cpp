/*
 * Holds a figure parameter that creates figures by class name and type-checks them, then
 * republishes the new figure's controls after every set. SetRectFigure and SetSectorFigure
 * configure a fresh figure before it becomes the value. When creation or the type check fails, the
 * current figure is left untouched.
 */
#include "geometry/figures/custom_figure.h"

namespace {

// When the created figure is not a T, typed stays null, the unique_ptr deletes the figure and an
// empty pointer comes back.
template <class T>
DS_SafePtr<QXI_VFigure> MakeFigure(const char* name, T*& typed) {
  std::unique_ptr<QXI_VFigure> figure = QXI_VFigure::CreateByName(name);
  typed = dynamic_cast<T*>(figure.get());
  if (!typed) return DS_SafePtr<QXI_VFigure>();
  return DS_SafePtr<QXI_VFigure>(figure.release());
}

}  // namespace

QXI_CustomFigure::QXI_CustomFigure() {
  QXI_VFigure_Rect* rect = nullptr;
  SetFigure(MakeFigure("QXI_VFigure_Rect", rect));
}

void QXI_CustomFigure::SetFigure(const DS_SafePtr<QXI_VFigure>& figure, MediaControl* source) {
  Set(figure, source);
  // The old figure's controls go first. An empty value publishes nothing.
  published_.clear();
  if (Value()) Value()->PublishControls(published_);
}

void QXI_CustomFigure::SetRectFigure(unsigned int width, unsigned int height) {
  QXI_VFigure_Rect* rect = nullptr;
  DS_SafePtr<QXI_VFigure> figure = MakeFigure("QXI_VFigure_Rect", rect);
  if (!rect) return;
  rect->width.Set(width);
  rect->height.Set(height);
  SetFigure(figure);
}

void QXI_CustomFigure::SetSectorFigure(unsigned int direction, unsigned int width, unsigned int radius) {
  QXI_VFigure_Sector* sector = nullptr;
  DS_SafePtr<QXI_VFigure> figure = MakeFigure("QXI_VFigure_Sector", sector);
  if (!sector) return;
  sector->sector.Set(direction);
  sector->sector.spread.Set(width);
  sector->outerRadius.Set(radius);
  // An inner radius of 0 makes the sector emit from its centre.
  sector->innerRadius.Set(0);
  SetFigure(figure);
}
