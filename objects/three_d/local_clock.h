#pragma once
#include <windows.h>

// The local time the clock hands show. Tests put a clock of their own in its place.
using LocalTimeSource = bool (*)(SYSTEMTIME& time);

// The current source's time; false when it has none to give.
bool ReadLocalTime(SYSTEMTIME& time);
// Makes `source` the current one (null: the system's) and returns the one it replaces.
LocalTimeSource SetLocalTimeSource(LocalTimeSource source);
