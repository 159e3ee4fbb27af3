#pragma once
#include <map>

#include "core/params/media_param_t.h"
#include "core/params/safe_ptr.h"

// A choice among stored objects by key: the key is the parameter's value, the objects are
// kept by key.
template <class K, class T>
class QXI_T_CustomSelector : public MediaParamT<K> {
 public:
  QXI_T_CustomSelector() : MediaParamT<K>(K()) {}

  // Stores `object` under `key`, letting go of one already there, and makes the key
  // current without notice.
  void AddChoice(K key, DS_SafePtr<T> object) {
    choices_[key] = std::move(object);
    this->Value() = key;
  }
  // The object of the current key; null when none is stored under it.
  DS_SafePtr<T> Current() const {
    const auto found = choices_.find(this->Value());
    return found != choices_.end() ? found->second : DS_SafePtr<T>();
  }
  const std::map<K, DS_SafePtr<T>>& Choices() const { return choices_; }

 private:
  std::map<K, DS_SafePtr<T>> choices_;
};
