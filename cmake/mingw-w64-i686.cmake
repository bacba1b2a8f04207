# Cross build for 32-bit Windows (Windows 7 SP1 to 11 on 32-bit PCs) with
# Debian's MinGW-w64, from the same sources as the 64-bit build. The -posix
# compilers are the ones with std::thread/std::mutex, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# SSE2 floating point, as the 64-bit build computes: without it every double
# passes through the x87 registers' 80 bits, and a result may differ from the
# 64-bit build's in its last digit. SSE2 is the CPU floor (Pentium 4 on).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# Static runtime: the exe must need no MinGW DLL on a ward computer.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Wine starts its 32-bit loader itself from wine64 where wine32 is installed,
# in a prefix made since (one made before has no 32-bit system folder): the
# test session's own, which cmake/wine-run.sh takes from TELM_WINE_DIR.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
