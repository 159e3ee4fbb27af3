#pragma once
#include "core/params/media_param_t.h"

// A float parameter that the editing commands step by whole units.
class QXI_MediaFloat : public MediaParamT<float> {
 public:
  using MediaParamT<float>::MediaParamT;

  enum Command { kIncrement = 0, kDecrement = 1 };

  // Increment adds 1, decrement subtracts 1, by the set rule with `source`; any other
  // command does nothing.
  void DoCommand(int command, MediaControl* source) override;
};
