#pragma once
#include <cstdint>
#include <vector>

#include "core/text/qxi_string.h"

// Files a project names, read only when the path passes IsSafeProjectPath and names a
// regular file: a folder, a device or a pipe never counts as a file.

// The most a linked file may hold: a larger one counts as missing.
constexpr uint64_t kMaxLinkedFileBytes = 64ull << 20;

// True for an existing regular file at a safe path; nothing else is probed.
bool IsLocalFile(const qxi_string& path);

// The whole regular file at a safe path, at most `maxBytes` long, into `bytes`. False, with
// `bytes` unchanged, when the path is refused, the file is missing, larger, not a regular
// file or cannot be read whole.
bool ReadLocalFile(const qxi_string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes);
