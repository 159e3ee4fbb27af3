#include "support/all_classes.h"

void RegisterAllClasses() {
  // No subsystem registers classes yet.
}
