// What the Windows builds' tests take for granted of the way ctest runs them
// under Wine: the exit status, the wide arguments, the width, and a prefix of
// each test's own.
//
//   wine_probe exit N      ends with status N
//   wine_probe echo TEXT   prints TEXT as UTF-8
//   wine_probe bits        prints the width it runs at
//   wine_probe mark        leaves a file in the user's profile; fails if one is there
//   wine_probe window      makes a window with a radio button and clicks it

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

int Mark()
{
    wchar_t profile[MAX_PATH];
    if (!GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH)) {
        std::fprintf(stderr, "no USERPROFILE\n");
        return 1;
    }
    const std::wstring path = std::wstring(profile) + L"\\halfbottle-probe.mark";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "%s is there already: the prefix is shared\n", Utf8(path).c_str());
        return 1;
    }
    CloseHandle(file);
    std::printf("marked\n");
    return 0;
}

// Wine makes no window without a display: the emulator must give each test one.
int Window()
{
    HWND window = CreateWindowExW(0, L"STATIC", L"wine_probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        std::fprintf(stderr, "no window: error %lu\n", GetLastError());
        return 1;
    }
    HWND radio = CreateWindowExW(0, L"BUTTON", L"1", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 8, 14, 43, 15, window,
        nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(radio, BM_CLICK, 0, 0);
    const LRESULT checked = SendMessageW(radio, BM_GETCHECK, 0, 0);
    DestroyWindow(window);
    if (checked != BST_CHECKED) {
        std::fprintf(stderr, "the clicked radio button is not checked\n");
        return 1;
    }
    std::printf("window made\n");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"exit" && argc > 2)
        return int(std::wcstol(argv[2], nullptr, 10));
    if (command == L"echo" && argc > 2) {
        std::printf("%s\n", Utf8(argv[2]).c_str());
        return 0;
    }
    if (command == L"bits") {
        std::printf("%u bits\n", unsigned(sizeof(void*) * 8));
        return 0;
    }
    if (command == L"mark")
        return Mark();
    if (command == L"window")
        return Window();
    std::fprintf(stderr, "usage: wine_probe (exit N | echo TEXT | bits | mark | window)\n");
    return 2;
}
