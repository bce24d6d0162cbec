# Cross build for 64-bit Windows with Debian's mingw-w64 compiler (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SEK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SEK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SEK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SEK_MINGW_PREFIX}-windres)
set(CMAKE_AR ${SEK_MINGW_PREFIX}-ar CACHE FILEPATH "archiver")
set(CMAKE_RANLIB ${SEK_MINGW_PREFIX}-ranlib CACHE FILEPATH "ranlib")

set(CMAKE_FIND_ROOT_PATH /usr/${SEK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs must run on a bare Windows: the C++ runtime, libgcc and winpthread go into the
# executable instead of DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# The programs are copied out of the build folder as they are: a release build leaves out the
# symbols (2.4 MB down to under 1 MB).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
