# Shared by scripts/run and scripts/test: installs what is missing, then
# configures and builds into build/ at the project's root.
# shellcheck shell=bash

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building and running the program needs.
# qt6-wayland lets the program run natively on a Wayland desktop; librsvg2-bin
# draws the menu icons from their scalable design; libxcb1-dev lets the program
# look for a session bus announced on the X display; libwayland-dev,
# wayland-protocols and pkg-config let it ask a Wayland compositor how large
# its frames are.
RUN_PACKAGES=(cmake make g++ qt6-base-dev qt6-qpa-plugins qt6-wayland libgl-dev libxcb1-dev libfontconfig-dev fonts-liberation2
    fonts-dejavu-core librsvg2-bin libwayland-dev wayland-protocols pkg-config)
# What the tests add: a virtual X server, real X input and the accessibility bus;
# headless Wayland compositors, one that leaves the frames to Qt and one that
# draws them itself; the validators of the installed files; what
# building and checking the Debian package takes; libdbus's bus launcher (which
# the program must not set off), window managers (kwin_x11 with breeze, or it
# draws no frames), a desktop panel,
# icon-theme caches; Qt's GTK platform theme, for a desktop's dark theme; and
# Pillow to read the icons, write the screenshots and read contrast off them.
TEST_PACKAGES=(xvfb xdotool python3 python3-xlib python3-pyatspi dbus at-spi2-core
    weston kwin-wayland desktop-file-utils appstream build-essential debhelper lintian
    dbus-x11 openbox fluxbox icewm xfwm4 wmctrl x11-xserver-utils lxpanel
    gtk-update-icon-cache qt6-gtk-platformtheme python3-pil kwin-x11 breeze)
# The sanitizer build and the fuzzer: clang with its runtimes, and the
# symbolizer that names the lines in a report.
SANITIZER_PACKAGES=(clang libclang-rt-14-dev llvm)
# A real screen reader for the speech test: Orca and the speech server it talks
# to (with its libao output, given the null driver); gsettings to turn the
# toolkits' accessibility on; pgrep, with which Orca and the test look for another
# Orca. The Russian locale is built from the locales package's sources into the
# test's folder, so none need be generated on the machine.
TEST_PACKAGES+=(orca speech-dispatcher locales libglib2.0-bin procps)
# The Windows builds and their tests: MinGW-w64's cross compilers for both
# widths, and Wine to run what they build; wine32 runs the 32-bit programs.
# fonts-wine (which Wine only recommends) has Marlett, from which the system
# draws its frame glyphs.
WINDOWS_PACKAGES=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386 fonts-wine)
# What the Windows packages are made with: icoutils joins the icon's sizes into
# one .ico and reads an .exe's resources (its version for the installer, and
# all of them back in the tests), wixl builds the installers, and msitools'
# msibuild and msiinfo mend and read them.
WINDOWS_PACKAGES+=(icoutils wixl msitools)

# The web page and its tests: emscripten to build it (with the prebuilt C
# library it comes with), Chromium to run it headless; librsvg2-bin (above)
# draws the icons browsers install it with.
WEB_PACKAGES=(emscripten chromium)

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    # A package of another architecture (wine32:i386) needs that architecture first.
    local arch
    for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\([a-z0-9]*\)$/\1/p' | sort -u); do
        { dpkg --print-architecture; dpkg --print-foreign-architectures; } | grep -qx "$arch" \
            || "${sudo[@]}" dpkg --add-architecture "$arch"
    done
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build() {
    cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$ROOT/build" --parallel "$(nproc)"
}

# The Windows program for one width (win32 or win64), cross-built into
# build-win32/ or build-win64/ with that MinGW-w64 target's toolchain file.
# Both widths' tests make their Wine prefixes from one template.
build_windows() {
    local width=$1 target
    shift
    # Wine's 64-bit MSAA answers no other process: the 64-bit build's tests
    # read it with the 32-bit build's inspector.
    local msaa=()
    case "$width" in
        win32) target=i686 ;;
        win64) target=x86_64; msaa=(-DHALFBOTTLE_MSAA_INSPECTOR="$ROOT/build-win32/tests/win32/win32reader.exe") ;;
        *) echo "build_windows: win32 or win64, not $width" >&2; return 2 ;;
    esac
    cmake -S "$ROOT" -B "$ROOT/build-$width" -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-$target.cmake" \
        -DHALFBOTTLE_WINE_TEMPLATE="$ROOT/build-wine/template" "${msaa[@]}" "$@"
    cmake --build "$ROOT/build-$width" --parallel "$(nproc)"
}

# The web page, built with emscripten into build-web/; the folder to publish
# is build-web/page/.
build_web() {
    cmake -S "$ROOT" -B "$ROOT/build-web" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/emscripten.cmake" "$@"
    cmake --build "$ROOT/build-web" --parallel "$(nproc)"
}
