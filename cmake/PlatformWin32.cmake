# Windows, cross-built (cmake/mingw-*.cmake): the program over the Win32
# widget set (src/components/win32), its resources, installer and zip.
enable_language(RC)
include(cmake/WindowsPackage.cmake)
add_library(win32widgets OBJECT
    src/components/win32/Win32Accessibility.cpp
    src/components/win32/Win32Controls.cpp
    src/components/win32/Win32Form.cpp
    src/components/win32/Win32Glyph.cpp
    src/components/win32/Win32MessageBox.cpp
    src/components/win32/Win32Screen.cpp
    src/components/win32/Win32State.cpp
    src/components/win32/Win32WidgetSet.cpp
    src/components/win32/Win32Window.cpp
)
target_link_libraries(win32widgets PUBLIC components uxtheme)
target_include_directories(win32widgets PUBLIC src/components/win32)
halfbottle_own_code(win32widgets)
target_compile_options(win32widgets PRIVATE -municode)
add_executable(halfbottle WIN32 src/main.cpp)
target_link_libraries(halfbottle PRIVATE unit1 win32widgets comctl32)
halfbottle_own_code(halfbottle)
# Its icon, version information, manifest and form description, and the
# installer and the zip it comes in.
halfbottle_windows_resources(halfbottle)
halfbottle_windows_package(halfbottle)
