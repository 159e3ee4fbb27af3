#pragma once
#include "core/text/qxi_string.h"

// The file-name part of a path: the text after its last backslash or slash; a name
// without either is its own file name.
qxi_string FileNamePart(const qxi_string& path);

// The text from the path's last "." to its end, lower-cased ("C:\\A.DLL" gives ".dll");
// empty when there is no ".". A point in a folder name counts like any other.
qxi_string GetPathExtension(const qxi_string& path);

// The one check of every path a project names before anything opens it. A project may name
// only files on this machine, so only relative names ("images\\a.dds") and paths from a
// drive letter ("C:\\images\\a.dds", either separator) pass. Refused: anything that begins
// with a separator (UNC with either slash, "\\\\?\\", "\\\\.\\", "\\??\\", a path from the root of
// the current drive), a drive letter without a separator after it, a colon anywhere else (an
// alternate data stream), a component named GLOBALROOT, and a device name as any component.
bool IsSafeProjectPath(const qxi_string& path);

// The file name of an object preset.
qxi_string MakeObjectFileName(const qxi_string& name);

// The name under which a file made from a stored name may be written into a folder of the
// program's choosing: the stored name's file-name part, without the trailing points and
// spaces that Windows drops anyway. Empty, meaning "write nothing", when that leaves no
// name (this also refuses "." and ".."), or when the name fails IsSafeProjectPath: it holds
// a colon (a drive or an alternate data stream) or names a device ("CON", "PRN", "AUX",
// "NUL", "CONIN$", "CONOUT$", "CLOCK$", "COM0" to "COM9", "LPT0" to "LPT9" and the forms
// with a superscript digit, in any case, with or without an extension).
qxi_string SafeFileName(const qxi_string& storedName);
