#include "class_tags/all_classes.h"

#include "geometry/registration.h"

void RegisterAllClasses() { RegisterGeometryClasses(); }
