// Resource numbers of the stand-in "assetpak.dll" that the tests build.
#pragma once

// "DDS" resources.
#define ASSETPAK_WIDE_IMAGE 4464   // 4 x 2 A8R8G8B8; links name it 70000 (low 16 bits)
#define ASSETPAK_SQUARE_IMAGE 101  // 2 x 2 A8R8G8B8
#define ASSETPAK_BOX_MESH 102      // a box from (0, 1, 2) to (2, 3, 4), text X format
#define ASSETPAK_TRACE_IMAGE 228   // 4 x 1 A8R8G8B8, white, soft at both edges: the trail picture

// RT_RCDATA resources.
#define ASSETPAK_RAW_BLOCK 300  // the six bytes "EFFECT"

// First pixels of the images, as A8R8G8B8.
#define ASSETPAK_WIDE_FIRST_PIXEL 0xFFFF0000
#define ASSETPAK_SQUARE_FIRST_PIXEL 0xFF00FF00
