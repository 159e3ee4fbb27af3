#pragma once
#include <string>

// Makes a stand-in resource module at `path` holding every library effect as an RT_RCDATA
// resource under its resource id, as the player finds effects in the resource module.
// It starts from the resource-only stand-in beside the test program, so it holds that
// module's resources too. False when the module cannot be written.
bool WriteEffectModule(const std::wstring& path);
