#pragma once
#include <utility>
#include <vector>

#include "core/params/media_param_t.h"
#include "core/params/param_archive.h"
#include "core/params/safe_ptr.h"

// An undoable vector parameter, followed by a second parameter that its owner notifies
// through (the current index: -1 on a new vector). The undo history holds whole vectors,
// so an element removed from the vector stays alive while a history entry holds it.
template <class T>
class QXI_SmartVector : public MediaParamT<std::vector<T>> {
 public:
  QXI_SmartVector() = default;
  // The copy holds the same elements and the same index, with its own controls.
  QXI_SmartVector(const QXI_SmartVector&) = default;
  QXI_SmartVector& operator=(const QXI_SmartVector&) = default;

  // Appends and notifies every control but `source`.
  void Append(const T& element, MediaControl* source = nullptr) {
    this->Value().push_back(element);
    this->NotifyChanged(source);
  }

  // The count (int), then each element: a shared item as its tagged block, a colour as an
  // int.
  void Save(DS_IOF_Archive& archive) const { WriteCountedVector(archive, this->Value()); }

  // Destroyed before the vector, as a member of the derived part.
  MediaParamTB<int> currentIndex{-1};
};

// The vector parameter of shared objects under its own name.
template <class X>
using QXI_SmartVectorPtr = QXI_SmartVector<DS_SafePtr<X>>;

// An integer and a list: the indexed colour array.
template <class T>
using QXI_SmartArray = MediaParamT<std::pair<int, std::vector<T>>>;

// A parameter holding one shared shape.
template <class X>
using QXI_SmartGeom = MediaParamT<DS_SafePtr<X>>;
