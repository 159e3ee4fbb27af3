/*
 * Steps the float by one either way through Set, passing the source on.
 */
#include "core/params/media_float.h"

void QXI_MediaFloat::DoCommand(int command, MediaControl* source) {
  switch (command) {
    case kIncrement:
      Set(Value() + 1.0f, source);
      break;
    case kDecrement:
      Set(Value() - 1.0f, source);
      break;
    default:
      break;
  }
}
