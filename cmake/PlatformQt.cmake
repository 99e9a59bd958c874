# Linux and its relatives: the program over the Qt 6 widget set
# (src/components/qt) and the desktop's plumbing under it, and its installation.

find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets DBus)
find_package(Fontconfig REQUIRED)
set(CMAKE_AUTOMOC ON)

# The Qt 6 widget set and the desktop's plumbing under it: what Qt needs
# beyond its ordinary calls, each a workaround said where it is done
# (src/components/qt/desktop).
add_library(desktop STATIC
    src/components/qt/desktop/AccessibilityBuses.cpp
    src/components/qt/desktop/Desktop.cpp
    src/components/qt/desktop/GtkAccessibility.cpp
    src/components/qt/desktop/IconThemeCache.cpp
    src/components/qt/desktop/ModalAccessibility.cpp
    src/components/qt/desktop/ServerFrame.cpp
    src/components/qt/desktop/SessionBus.cpp
    src/components/qt/desktop/StartAhead.cpp
    src/components/qt/desktop/StockGlyph.cpp
    src/components/qt/desktop/ToolkitStart.cpp
    src/components/qt/desktop/VisibleIndicators.cpp
)
target_include_directories(desktop PUBLIC src/components/qt)
# Only to find a session bus announced on the X display.
find_path(XCB_INCLUDE_DIR xcb/xcb.h REQUIRED)
find_library(XCB_LIBRARY xcb REQUIRED)
target_include_directories(desktop PRIVATE ${XCB_INCLUDE_DIR})
# Only to ask a Wayland compositor how large its frames are: the client
# library's headers (the library is opened at run time, on Wayland alone) and
# the code the protocols' descriptions make, the core one's included.
enable_language(C)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED wayland-client)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
pkg_get_variable(WAYLAND_CORE wayland-scanner pkgdatadir)
pkg_get_variable(WAYLAND_PROTOCOLS wayland-protocols pkgdatadir)
if(NOT WAYLAND_SCANNER OR NOT WAYLAND_CORE OR NOT WAYLAND_PROTOCOLS)
    message(FATAL_ERROR "wayland-scanner and wayland-protocols are needed (libwayland-dev, wayland-protocols)")
endif()
set(wayland_dir ${CMAKE_CURRENT_BINARY_DIR}/wayland)
add_custom_command(OUTPUT ${wayland_dir}/wayland-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${wayland_dir}
    COMMAND ${WAYLAND_SCANNER} private-code ${WAYLAND_CORE}/wayland.xml ${wayland_dir}/wayland-protocol.c
    DEPENDS ${WAYLAND_CORE}/wayland.xml VERBATIM)
target_sources(desktop PRIVATE ${wayland_dir}/wayland-protocol.c)
foreach(protocol stable/xdg-shell/xdg-shell unstable/xdg-decoration/xdg-decoration-unstable-v1)
    get_filename_component(name ${protocol} NAME)
    set(description ${WAYLAND_PROTOCOLS}/${protocol}.xml)
    add_custom_command(OUTPUT ${wayland_dir}/${name}-client-protocol.h ${wayland_dir}/${name}-protocol.c
        COMMAND ${CMAKE_COMMAND} -E make_directory ${wayland_dir}
        COMMAND ${WAYLAND_SCANNER} client-header ${description} ${wayland_dir}/${name}-client-protocol.h
        COMMAND ${WAYLAND_SCANNER} private-code ${description} ${wayland_dir}/${name}-protocol.c
        DEPENDS ${description} VERBATIM)
    target_sources(desktop PRIVATE ${wayland_dir}/${name}-client-protocol.h ${wayland_dir}/${name}-protocol.c)
endforeach()
target_include_directories(desktop PRIVATE ${wayland_dir} ${WAYLAND_CLIENT_INCLUDE_DIRS})
target_link_libraries(desktop PUBLIC Qt6::Widgets PRIVATE Qt6::DBus components ${XCB_LIBRARY} Fontconfig::Fontconfig ${CMAKE_DL_LIBS})
halfbottle_own_code(desktop)

# Objects, not an archive: the layer calls the widget set's CreateWidgetSet().
add_library(qtwidgets OBJECT
    src/components/qt/QtControls.cpp
    src/components/qt/QtMessageBox.cpp
    src/components/qt/QtWidgetSet.cpp
)
target_include_directories(qtwidgets PUBLIC src/components/qt)
target_link_libraries(qtwidgets PUBLIC components Qt6::Widgets PRIVATE desktop)
halfbottle_own_code(qtwidgets)
# The program's resources as Qt finds them: the form description, and the
# icon under the name the widget set looks for.
set_source_files_properties(resources/halfbottle.xpm PROPERTIES QT_RESOURCE_ALIAS MAINICON)
add_library(unit1_resources OBJECT)
target_link_libraries(unit1_resources PRIVATE Qt6::Core)
qt_add_resources(unit1_resources "unit1_resources"
    PREFIX "/"
    BASE resources
    # Two small files: decompressing would cost more at start than it saves.
    OPTIONS --no-compress
    FILES resources/Unit1.form resources/halfbottle.xpm
)

add_executable(halfbottle src/main.cpp)
target_link_libraries(halfbottle PRIVATE unit1 qtwidgets unit1_resources)
# The libraries the program needs in the order the dynamic linker finds most
# of its symbols in, the X and font libraries the desktop's plumbing calls
# last: it looks every symbol of every library up in that order, and most are
# Qt's core library's and the C and C++ runtimes', which every library calls,
# then Qt's GUI and widgets libraries'. CMake orders the libraries by their
# dependencies, so they are named ahead of it, as needed before anything
# needs them.
target_link_options(halfbottle PRIVATE "LINKER:--push-state,--no-as-needed"
    $<TARGET_LINKER_FILE:Qt6::Core> "LINKER:-lc,-lstdc++" $<TARGET_LINKER_FILE:Qt6::Gui>
    $<TARGET_LINKER_FILE:Qt6::Widgets> "LINKER:-lm,-lgcc_s" "LINKER:--pop-state")
set_target_properties(halfbottle PROPERTIES AUTOMOC OFF)
halfbottle_own_code(halfbottle)
# The addresses the loader fixes up in the program's own tables (its classes'
# virtual tables, the property tables) packed into a bitmap: 1.4 thousand
# entries of 24 bytes, loaded with the program's pages, come to a few hundred.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" HALFBOTTLE_PACKED_RELOCATIONS)
if(HALFBOTTLE_PACKED_RELOCATIONS)
    target_link_options(halfbottle PRIVATE "LINKER:-z,pack-relative-relocs")
endif()

# Installation: the program, its menu entry, icons, AppStream data and manual.
include(GNUInstallDirs)
install(TARGETS halfbottle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The entry names the program by its full path, under the prefix given at
# install time (cmake --install --prefix), not only the configured one.
install(CODE "
    set(HALFBOTTLE_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
    set(HALFBOTTLE_ENTRY_IN [[${CMAKE_CURRENT_SOURCE_DIR}/resources/desktop/halfbottle.desktop.in]])
    set(HALFBOTTLE_ENTRY [[${CMAKE_CURRENT_BINARY_DIR}/halfbottle.desktop]])
")
install(CODE [[
    cmake_path(ABSOLUTE_PATH HALFBOTTLE_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
        OUTPUT_VARIABLE HALFBOTTLE_EXEC)
    string(APPEND HALFBOTTLE_EXEC "/halfbottle")
    # Exec splits its value at blanks unless quoted.
    if(HALFBOTTLE_EXEC MATCHES "[ \t]")
        set(HALFBOTTLE_EXEC "\"${HALFBOTTLE_EXEC}\"")
    endif()
    configure_file("${HALFBOTTLE_ENTRY_IN}" "${HALFBOTTLE_ENTRY}" @ONLY)
]])
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/halfbottle.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/example.halfbottle.Halfbottle.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES docs/halfbottle.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The 32 x 32 icon is the original artwork; the other sizes are drawn from the
# scalable design, so that menus and docks need not scale a bitmap.
set(HALFBOTTLE_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES resources/desktop/halfbottle-32.png DESTINATION ${HALFBOTTLE_ICON_DIR}/32x32/apps
    RENAME halfbottle.png)
install(FILES resources/desktop/halfbottle.svg DESTINATION ${HALFBOTTLE_ICON_DIR}/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(HALFBOTTLE_ICONS)
foreach(size 16 22 24 48 64 128 256)
    set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/halfbottle.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${icon}
            ${CMAKE_CURRENT_SOURCE_DIR}/resources/desktop/halfbottle.svg
        DEPENDS resources/desktop/halfbottle.svg
        VERBATIM)
    list(APPEND HALFBOTTLE_ICONS ${icon})
    install(FILES ${icon} DESTINATION ${HALFBOTTLE_ICON_DIR}/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${HALFBOTTLE_ICONS})
