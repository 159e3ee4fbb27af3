set(CMAKE_C_COMPILER ${SP_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SP_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SP_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${SP_TRIPLE}-objdump)
set(CMAKE_FIND_ROOT_PATH /usr/${SP_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_C_FLAGS_INIT "${SP_ARCH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${SP_ARCH_FLAGS}")
# Static runtimes: nothing from mingw has to sit beside the programs and libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
