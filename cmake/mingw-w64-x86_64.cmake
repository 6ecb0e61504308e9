# Cross-compiling Lorvik for 64-bit Windows with Debian's mingw-w64 (the
# "posix" flavour of GCC, whose std::thread sits on winpthreads). Everything
# is linked statically, so each program is one .exe without runtime DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(lorvik_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${lorvik_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${lorvik_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${lorvik_mingw_prefix}-windres)
set(CMAKE_AR ${lorvik_mingw_prefix}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${lorvik_mingw_prefix}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${lorvik_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Unicode entry points of the Windows API by default, Windows 7 and later,
# 64-bit file offsets everywhere.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 _FILE_OFFSET_BITS=64
                        __USE_MINGW_ANSI_STDIO=1)
add_link_options(-static -static-libgcc -static-libstdc++)

# The test programs run under Wine.
find_program(LORVIK_WINE NAMES wine wine64)
if(LORVIK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LORVIK_WINE})
endif()
