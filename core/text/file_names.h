#pragma once
#include "core/text/qxi_string.h"

// The file-name part of a path: the text after its last backslash or slash; a name
// without either is its own file name.
qxi_string FileNamePart(const qxi_string& path);

// The text from the path's last "." to its end, lower-cased ("C:\\A.DLL" gives ".dll");
// empty when there is no ".". A point in a folder name counts like any other.
qxi_string GetPathExtension(const qxi_string& path);

// True for a path that leaves the machine or names a device: one that begins with two
// separators ("\\\\server\\share", "\\\\?\\UNC\\...", "\\\\.\\pipe"). A project may name only
// local files, so such a path is never opened.
bool IsNetworkOrDevicePath(const qxi_string& path);

// The file name of an object preset.
qxi_string MakeObjectFileName(const qxi_string& name);

// The name under which a file made from a stored name may be written into a folder of the
// program's choosing: the stored name's file-name part, without the trailing points and
// spaces that Windows drops anyway. Empty, meaning "write nothing", when that leaves no
// name (this also refuses "." and ".."), when the name holds a colon (a drive or an
// alternate data stream), or when it names a device ("CON", "PRN", "AUX", "NUL", "COM1" to
// "COM9", "LPT1" to "LPT9", in any case, with or without an extension).
qxi_string SafeFileName(const qxi_string& storedName);
