#pragma once
#include <string>

// Wide (UTF-16 on Windows) text of parameters and archive tags.
using qxi_string = std::wstring;
