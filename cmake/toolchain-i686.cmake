# Shipped build: 32-bit Windows. SSE2 maths so that floats round exactly as in the test build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SP_TRIPLE i686-w64-mingw32)
set(SP_ARCH_FLAGS "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
