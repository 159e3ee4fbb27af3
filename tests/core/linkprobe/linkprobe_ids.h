// Resource numbers and the mark of linkprobe.dll, the module the link tests look into.
#pragma once

// The same number under both types: "DDS" must win.
#define LINKPROBE_IN_BOTH 1
// Under RT_RCDATA only.
#define LINKPROBE_RAW_ONLY 2
// Under "DDS" only; a link names it 70000, whose low 16 bits are 4464.
#define LINKPROBE_HIGH 4464
// Under neither type.
#define LINKPROBE_MISSING 9

// The environment variable that the module's entry point sets when the module is run as
// a library.
#define LINKPROBE_MARK L"SP_LINKPROBE_RAN"
