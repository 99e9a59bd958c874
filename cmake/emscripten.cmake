# Builds the program as a web page with Debian's emscripten:
#   cmake -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
# Tests run under node; one newer than emscripten's own would fetch the
# test's .wasm by its path as a URL, which its own fetch() cannot.
find_program(NODE_JS_EXECUTABLE NAMES nodejs node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_JS_EXECUTABLE} --no-experimental-fetch)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The prebuilt C++ library has JavaScript exceptions only.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# emscripten's link runs its JavaScript tools under node, which finds their
# modules where Debian keeps them only if told so when it is not Debian's node.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# For size: what the page loads is what its users wait for.
if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "The build's configuration")
endif()
