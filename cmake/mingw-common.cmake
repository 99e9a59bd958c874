# What both MinGW-w64 toolchain files share; HALFBOTTLE_MINGW_TARGET names the
# target triplet.
set(CMAKE_SYSTEM_NAME Windows)
# Windows 7, the oldest the MinGW-w64 runtime still supports in full.
set(CMAKE_SYSTEM_VERSION 6.1)

# Debian's default compilers, of the win32 thread model (no std::thread).
set(CMAKE_C_COMPILER ${HALFBOTTLE_MINGW_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${HALFBOTTLE_MINGW_TARGET}-g++)
set(CMAKE_RC_COMPILER ${HALFBOTTLE_MINGW_TARGET}-windres)

# Headers and libraries from the target's own tree only; the build's tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${HALFBOTTLE_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically, so that the one .exe runs with no runtime DLL beside it;
# stripped outside debug builds, so that its size is what a user downloads.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
foreach(config RELEASE MINSIZEREL)
    set(CMAKE_EXE_LINKER_FLAGS_${config}_INIT "-s")
endforeach()

# ctest runs the test programs under Wine, each in a Wine prefix of its own
# made from a template prepared once (in the build tree unless given, so that
# builds of both widths can share one).
if(NOT HALFBOTTLE_WINE_TEMPLATE)
    set(HALFBOTTLE_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wine-template)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/../tests/win32/wine_run.py
    --template ${HALFBOTTLE_WINE_TEMPLATE} --)
