# What a Windows user gets: the resources a Windows program carries (its icon,
# version information and manifest) and the packages it comes in (an installer
# for its width and a portable zip).
#
#   halfbottle_windows_resources(TARGET)   compiles them into that executable
#   halfbottle_windows_package(TARGET)
#       builds halfbottle-VERSION-ARCH.msi and halfbottle-VERSION-ARCH.zip
#       around it, and sets HALFBOTTLE_MSI, HALFBOTTLE_ZIP and
#       HALFBOTTLE_PACKAGED for the tests.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(MSIINFO msiinfo REQUIRED)
find_program(WRESTOOL wrestool REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(HALFBOTTLE_WINDOWS_SOURCE ${PROJECT_SOURCE_DIR}/resources/windows)
set(HALFBOTTLE_WINDOWS_BINARY ${CMAKE_BINARY_DIR}/windows)

# What Properties and Installed apps show, from the one place each is said.
set(HALFBOTTLE_TITLE "Проверь себя!")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE HALFBOTTLE_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" HALFBOTTLE_PUBLISHER "${HALFBOTTLE_COPYRIGHT}")
if(NOT HALFBOTTLE_COPYRIGHT OR HALFBOTTLE_PUBLISHER STREQUAL HALFBOTTLE_COPYRIGHT)
    message(FATAL_ERROR "LICENSE: no line 'Copyright (c) YEAR HOLDER' to take the copyright and publisher from")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
# Windows versions have four numbers.
set(HALFBOTTLE_FILE_VERSION ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
foreach(part PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
        list(APPEND HALFBOTTLE_FILE_VERSION 0)
    else()
        list(APPEND HALFBOTTLE_FILE_VERSION ${PROJECT_VERSION_${part}})
    endif()
endforeach()
string(REPLACE ";" "," HALFBOTTLE_FILE_VERSION_COMMAS "${HALFBOTTLE_FILE_VERSION}")
string(REPLACE ";" "." HALFBOTTLE_FILE_VERSION_DOTS "${HALFBOTTLE_FILE_VERSION}")

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(HALFBOTTLE_WINDOWS_ARCH x64)
else()
    set(HALFBOTTLE_WINDOWS_ARCH x86)
endif()

# The icon at the sizes Windows asks for: 16 and 24 for lists and the title
# bar, 32 and 48 for the desktop and Explorer, 256 (kept as PNG inside the
# .ico) for large views, each with its alpha channel (icotool would keep the
# original artwork in 16 colours otherwise). The 32 is the original artwork, as
# on Linux; the others are drawn from the scalable design.
set(HALFBOTTLE_ICO ${HALFBOTTLE_WINDOWS_BINARY}/halfbottle.ico)
set(icon_images)
foreach(size 16 24 48 256)
    set(image ${HALFBOTTLE_WINDOWS_BINARY}/icon-${size}.png)
    add_custom_command(OUTPUT ${image}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${image} ${PROJECT_SOURCE_DIR}/resources/desktop/halfbottle.svg
        DEPENDS ${PROJECT_SOURCE_DIR}/resources/desktop/halfbottle.svg
        VERBATIM)
    list(APPEND icon_images ${image})
endforeach()
list(GET icon_images 0 icon_16)
list(GET icon_images 1 icon_24)
list(GET icon_images 2 icon_48)
list(GET icon_images 3 icon_256)
add_custom_command(OUTPUT ${HALFBOTTLE_ICO}
    COMMAND ${ICOTOOL} --create --bit-depth=32 --output=${HALFBOTTLE_ICO} ${icon_16} ${icon_24}
        ${PROJECT_SOURCE_DIR}/resources/desktop/halfbottle-32.png ${icon_48} --raw=${icon_256}
    DEPENDS ${icon_images} ${PROJECT_SOURCE_DIR}/resources/desktop/halfbottle-32.png
    VERBATIM)
add_custom_target(windows_icon DEPENDS ${HALFBOTTLE_ICO})

set(HALFBOTTLE_MANIFEST ${HALFBOTTLE_WINDOWS_BINARY}/halfbottle.manifest)
configure_file(${HALFBOTTLE_WINDOWS_SOURCE}/halfbottle.manifest ${HALFBOTTLE_MANIFEST} @ONLY)
set(HALFBOTTLE_RC ${HALFBOTTLE_WINDOWS_BINARY}/halfbottle.rc)
configure_file(${HALFBOTTLE_WINDOWS_SOURCE}/halfbottle.rc.in ${HALFBOTTLE_RC} @ONLY)

function(halfbottle_windows_resources target)
    target_sources(${target} PRIVATE ${HALFBOTTLE_RC})
    # windres reads these files by name: rebuild the object when one changes.
    set_property(SOURCE ${HALFBOTTLE_RC} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
        ${HALFBOTTLE_ICO} ${HALFBOTTLE_MANIFEST} ${PROJECT_SOURCE_DIR}/resources/Unit1.form)
    add_dependencies(${target} windows_icon)
endfunction()

# One installer of the program built by target, at version, into output; for
# this build's width, or for the width given after them (x86 or x64).
function(halfbottle_windows_msi output target version)
    set(arch ${HALFBOTTLE_WINDOWS_ARCH})
    if(ARGC GREATER 3)
        set(arch ${ARGV3})
    endif()
    get_filename_component(stage ${output} NAME_WLE)
    set(stage ${HALFBOTTLE_WINDOWS_BINARY}/msi-${stage})
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${stage}/halfbottle.exe
        COMMAND ${CMAKE_COMMAND} -E copy ${HALFBOTTLE_ICO} ${stage}/halfbottle.ico
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/build_msi.py
            --wixl ${WIXL} --msibuild ${MSIBUILD} --msiinfo ${MSIINFO} --wrestool ${WRESTOOL}
            --arch ${arch} --stage ${stage} --output ${output}
            -D Version=${version} -D Publisher=${HALFBOTTLE_PUBLISHER}
            ${HALFBOTTLE_WINDOWS_SOURCE}/halfbottle.wxs
        DEPENDS ${target} ${HALFBOTTLE_ICO} ${HALFBOTTLE_WINDOWS_SOURCE}/halfbottle.wxs
            ${PROJECT_SOURCE_DIR}/cmake/build_msi.py
        VERBATIM)
endfunction()

function(halfbottle_windows_package target)
    set(name halfbottle-${PROJECT_VERSION}-${HALFBOTTLE_WINDOWS_ARCH})
    set(msi ${CMAKE_BINARY_DIR}/${name}.msi)
    halfbottle_windows_msi(${msi} ${target} ${PROJECT_VERSION})

    # The zip's texts as Notepad on any Windows reads them: CRLF, and the
    # read-me's UTF-8 marked so by its byte order mark.
    set(stage ${HALFBOTTLE_WINDOWS_BINARY}/${name})
    string(ASCII 239 187 191 bom)
    file(READ ${HALFBOTTLE_WINDOWS_SOURCE}/README-Windows.txt readme)
    file(CONFIGURE OUTPUT ${stage}/README-Windows.txt CONTENT "${bom}${readme}" @ONLY NEWLINE_STYLE CRLF)
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
    file(CONFIGURE OUTPUT ${stage}/LICENSE.txt CONTENT "${license}" @ONLY NEWLINE_STYLE CRLF)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HALFBOTTLE_WINDOWS_SOURCE}/README-Windows.txt)
    set(zip ${CMAKE_BINARY_DIR}/${name}.zip)
    add_custom_command(OUTPUT ${zip}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${stage}/halfbottle.exe
        COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
        COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip halfbottle.exe LICENSE.txt README-Windows.txt
        WORKING_DIRECTORY ${stage}
        DEPENDS ${target} ${stage}/README-Windows.txt ${stage}/LICENSE.txt
        VERBATIM)
    add_custom_target(windows_packages ALL DEPENDS ${msi} ${zip})

    set(HALFBOTTLE_MSI ${msi} PARENT_SCOPE)
    set(HALFBOTTLE_ZIP ${zip} PARENT_SCOPE)
    set(HALFBOTTLE_PACKAGED ${target} PARENT_SCOPE)
endfunction()
