// Reads a running program's windows from another process, as Windows
// user-interface tests do, and sends its controls messages as another
// process would. Every answer is one JSON object per line on stdout, ASCII
// only (other characters as \u escapes), for the end-to-end tests to read.
//
//   win32reader [--wait MS] [--timeout MS] (--title TEXT | --exe NAME | --hwnd N) COMMAND
//   win32reader [--timeout MS] send MESSAGE HWND
//
// COMMAND: window (the window, then each child control), box (the
// process's message boxes), msaa (the window's and each control's MSAA
// name, role and state, then the boxes'), dump (all three), windows (every
// visible top-level window of that title, one window record each).
// MESSAGE: click, command, close, sysclose, mouse, space, check, endsession or cancelledsession
// (see SendCommand).
//
//   win32reader colours INDEX R G B [INDEX R G B ...]
//   win32reader highcontrast (on | off)
//
// Change the desktop's colours (SetSysColors, by COLOR_* index) or turn
// high contrast on or off, as the control panel does: every window is told.
// Each answers with a "scheme" record: highcontrast (as read back).
// --wait: look again until what the command reads is there (default 0).
// --timeout: how long one message may take before the program counts as hung.
//
// Records, by "type" (handles as numbers, rectangles as [x, y, width, height]
// on the screen unless said otherwise, style bits as numbers):
//   window   hwnd class text style exstyle visible enabled rect pid owner
//            client (the client area) focus active (the thread's) foreground
//   control  the same first eight, and parent id placed (in the parent's
//            client area) checked (BM_GETCHECK, null if not a button) focused
//   box      hwnd owner pid title text buttons [{hwnd id text enabled rect}]
//            icon rect focus
//   msaa     hwnd class name description shortcut role role_text state
//            states (names of the set bits), or error and hresult
//   sent     message hwnd answered timed_out destroyed error result

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

UINT g_timeout = 2000;

// JSON text -----------------------------------------------------------------

std::string Quoted(const std::wstring& text)
{
    std::string out = "\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            out += escape;
        }
    }
    return out + "\"";
}

class Object {
public:
    explicit Object(const char* type) { m_text = "{\"type\":\"" + std::string(type) + "\""; }
    Object& Add(const char* key, const std::string& json)
    {
        m_text += ",\"" + std::string(key) + "\":" + json;
        return *this;
    }
    Object& Text(const char* key, const std::wstring& value) { return Add(key, Quoted(value)); }
    Object& Number(const char* key, long long value) { return Add(key, std::to_string(value)); }
    Object& Flag(const char* key, bool value) { return Add(key, value ? "true" : "false"); }
    std::string Json() const { return m_text + "}"; }
    void Print() const { std::printf("%s\n", Json().c_str()); }

private:
    std::string m_text;
};

std::string Handle(HWND hwnd) { return std::to_string(reinterpret_cast<UINT_PTR>(hwnd)); }

std::string Rect(const RECT& r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + ","
        + std::to_string(r.bottom - r.top) + "]";
}

std::string List(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out + "]";
}

// Reading windows -------------------------------------------------------------

// Through the window's own procedure, as another process reads it; a hung
// program answers nothing rather than hanging the reader.
bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result)
{
    return SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, g_timeout, result) != 0;
}

std::wstring TextOf(HWND hwnd)
{
    DWORD_PTR length = 0;
    if (!Send(hwnd, WM_GETTEXTLENGTH, 0, 0, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!Send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied))
        return {};
    text.resize(copied);
    return text;
}

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[256];
    int length = GetClassNameW(hwnd, name, 256);
    return std::wstring(name, length > 0 ? size_t(length) : 0);
}

DWORD ProcessOf(HWND hwnd)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

GUITHREADINFO ThreadInfo(HWND hwnd)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info);
    return info;
}

// Only buttons answer BM_GETCHECK; null for anything else.
std::string CheckOf(HWND hwnd)
{
    if (_wcsicmp(ClassOf(hwnd).c_str(), L"Button") != 0)
        return "null";
    DWORD_PTR state = 0;
    return Send(hwnd, BM_GETCHECK, 0, 0, &state) ? std::to_string(state) : "null";
}

// Whether a button is drawn pushed in; null for anything else.
std::string PushedOf(HWND hwnd)
{
    if (_wcsicmp(ClassOf(hwnd).c_str(), L"Button") != 0)
        return "null";
    DWORD_PTR state = 0;
    return Send(hwnd, BM_GETSTATE, 0, 0, &state) ? ((state & BST_PUSHED) ? "true" : "false") : "null";
}

Object Describe(const char* type, HWND hwnd)
{
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    Object object(type);
    object.Add("hwnd", Handle(hwnd))
        .Text("class", ClassOf(hwnd))
        .Text("text", TextOf(hwnd))
        .Number("style", GetWindowLongW(hwnd, GWL_STYLE) & 0xffffffffLL)
        .Number("exstyle", GetWindowLongW(hwnd, GWL_EXSTYLE) & 0xffffffffLL)
        .Flag("visible", IsWindowVisible(hwnd))
        .Flag("enabled", IsWindowEnabled(hwnd))
        .Add("rect", Rect(rect));
    return object;
}

void PrintTopLevel(const char* type, HWND hwnd)
{
    GUITHREADINFO thread = ThreadInfo(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    Describe(type, hwnd)
        .Number("pid", ProcessOf(hwnd))
        .Add("owner", Handle(GetWindow(hwnd, GW_OWNER)))
        .Add("client", Rect(client))
        .Add("focus", Handle(thread.hwndFocus))
        .Add("active", Handle(thread.hwndActive))
        .Flag("foreground", GetForegroundWindow() == hwnd)
        .Print();
}

BOOL CALLBACK AddChild(HWND child, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> found;
    EnumChildWindows(parent, AddChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

void PrintControls(HWND top)
{
    HWND focus = ThreadInfo(top).hwndFocus;
    for (HWND child : Children(top)) {
        HWND parent = GetParent(child);
        RECT placed{};
        GetWindowRect(child, &placed);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&placed), 2);
        Describe("control", child)
            .Add("parent", Handle(parent))
            .Number("id", GetDlgCtrlID(child))
            .Add("placed", Rect(placed))
            .Add("checked", CheckOf(child))
            .Add("pushed", PushedOf(child))
            .Flag("focused", child == focus)
            .Print();
    }
}

struct BoxSearch {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK AddBox(HWND hwnd, LPARAM data)
{
    auto* search = reinterpret_cast<BoxSearch*>(data);
    if (ProcessOf(hwnd) == search->pid && IsWindowVisible(hwnd) && ClassOf(hwnd) == L"#32770")
        search->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> BoxesOf(DWORD pid)
{
    BoxSearch search{pid, {}};
    EnumWindows(AddBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void PrintBox(HWND box)
{
    std::wstring text;
    std::vector<std::string> buttons;
    bool icon = false;
    for (HWND child : Children(box)) {
        if (!IsWindowVisible(child))
            continue;
        const std::wstring kind = ClassOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            RECT rect{};
            GetWindowRect(child, &rect);
            buttons.push_back(Object("button")
                                  .Add("hwnd", Handle(child))
                                  .Number("id", GetDlgCtrlID(child))
                                  .Text("text", TextOf(child))
                                  .Flag("enabled", IsWindowEnabled(child))
                                  .Add("rect", Rect(rect))
                                  .Json());
        } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
            // A box without an icon may still hold an empty icon control.
            DWORD_PTR shown = 0;
            if ((style & SS_TYPEMASK) == SS_ICON)
                icon = icon || (Send(child, STM_GETICON, 0, 0, &shown) && shown);
            else
                text += (text.empty() ? L"" : L"\n") + TextOf(child);
        }
    }
    GUITHREADINFO thread = ThreadInfo(box);
    RECT rect{};
    GetWindowRect(box, &rect);
    Object("box")
        .Add("hwnd", Handle(box))
        .Add("owner", Handle(GetWindow(box, GW_OWNER)))
        .Number("pid", ProcessOf(box))
        .Text("title", TextOf(box))
        .Text("text", text)
        .Add("buttons", List(buttons))
        .Flag("icon", icon)
        .Add("rect", Rect(rect))
        .Add("focus", Handle(thread.hwndFocus))
        .Print();
}

// MSAA ------------------------------------------------------------------------

std::string StateNames(LONG state)
{
    static const struct {
        LONG bit;
        const char* name;
    } names[] = {
        {STATE_SYSTEM_UNAVAILABLE, "unavailable"},
        {STATE_SYSTEM_SELECTED, "selected"},
        {STATE_SYSTEM_FOCUSED, "focused"},
        {STATE_SYSTEM_PRESSED, "pressed"},
        {STATE_SYSTEM_CHECKED, "checked"},
        {STATE_SYSTEM_MIXED, "mixed"},
        {STATE_SYSTEM_READONLY, "readonly"},
        {STATE_SYSTEM_DEFAULT, "default"},
        {STATE_SYSTEM_INVISIBLE, "invisible"},
        {STATE_SYSTEM_OFFSCREEN, "offscreen"},
        {STATE_SYSTEM_SIZEABLE, "sizeable"},
        {STATE_SYSTEM_MOVEABLE, "moveable"},
        {STATE_SYSTEM_FOCUSABLE, "focusable"},
        {STATE_SYSTEM_SELECTABLE, "selectable"},
        {STATE_SYSTEM_PROTECTED, "protected"},
        {STATE_SYSTEM_HASPOPUP, "haspopup"},
    };
    std::vector<std::string> found;
    for (const auto& entry : names) {
        if (state & entry.bit)
            found.push_back("\"" + std::string(entry.name) + "\"");
    }
    return List(found);
}

std::string BstrJson(HRESULT hr, BSTR value)
{
    std::string json = SUCCEEDED(hr) && value ? Quoted(std::wstring(value, SysStringLen(value))) : "null";
    SysFreeString(value);
    return json;
}

void PrintAccessible(HWND hwnd)
{
    Object object("msaa");
    object.Add("hwnd", Handle(hwnd)).Text("class", ClassOf(hwnd));
    IAccessible* accessible = nullptr;
    const HRESULT found = AccessibleObjectFromWindow(
        hwnd, DWORD(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&accessible));
    if (FAILED(found) || !accessible) {
        object.Add("error", "\"no accessible object\"").Number("hresult", found & 0xffffffffLL).Print();
        return;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;

    BSTR text = nullptr;
    HRESULT hr = accessible->get_accName(self, &text);
    object.Add("name", BstrJson(hr, text));
    text = nullptr;
    hr = accessible->get_accDescription(self, &text);
    object.Add("description", BstrJson(hr, text));
    text = nullptr;
    hr = accessible->get_accKeyboardShortcut(self, &text);
    object.Add("shortcut", BstrJson(hr, text));

    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(accessible->get_accRole(self, &value)) && value.vt == VT_I4) {
        wchar_t roleText[128] = L"";
        GetRoleTextW(DWORD(value.lVal), roleText, 128);
        object.Number("role", value.lVal).Text("role_text", roleText);
    } else {
        object.Add("role", "null").Add("role_text", "null");
    }
    VariantClear(&value);
    if (SUCCEEDED(accessible->get_accState(self, &value)) && value.vt == VT_I4)
        object.Number("state", value.lVal).Add("states", StateNames(value.lVal));
    else
        object.Add("state", "null").Add("states", "[]");
    VariantClear(&value);
    accessible->Release();
    object.Print();
}

// Finding the window ------------------------------------------------------------

std::wstring BaseName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ImageOf(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    std::wstring image = QueryFullProcessImageNameW(process, 0, path, &size) ? BaseName(path) : L"";
    CloseHandle(process);
    return image;
}

struct MainSearch {
    const std::wstring* exe;
    HWND found;
};

// The process's main window: visible, top-level, unowned and not a box.
BOOL CALLBACK MatchMain(HWND hwnd, LPARAM data)
{
    auto* search = reinterpret_cast<MainSearch*>(data);
    if (!IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER) || ClassOf(hwnd) == L"#32770")
        return TRUE;
    if (_wcsicmp(ImageOf(ProcessOf(hwnd)).c_str(), search->exe->c_str()) != 0)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

HWND MainWindowOf(const std::wstring& exe)
{
    MainSearch search{&exe, nullptr};
    EnumWindows(MatchMain, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct Target {
    const wchar_t* title = nullptr;
    const wchar_t* exe = nullptr;
    HWND hwnd = nullptr;

    HWND Find() const
    {
        if (hwnd)
            return IsWindow(hwnd) ? hwnd : nullptr;
        if (title)
            return FindWindowW(nullptr, title);
        return MainWindowOf(exe);
    }
};

template <class Ready> bool WaitFor(DWORD wait, Ready ready)
{
    const ULONGLONG deadline = GetTickCount64() + wait;
    while (!ready()) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(50);
    }
    return true;
}

int Usage()
{
    std::fprintf(stderr,
        "usage: win32reader [--wait MS] [--timeout MS] (--title TEXT | --exe NAME | --hwnd N) "
        "(window | box | msaa | dump)\n"
        "       win32reader [--timeout MS] send (click | command | close | sysclose | mouse | space | check |"
        " text | state | endsession | cancelledsession) HWND\n");
    return 2;
}

HWND HandleArgument(const wchar_t* text)
{
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(text, nullptr, 10)));
}

// As another process would press, close or end the session: BM_CLICK to
// the button itself, BN_CLICKED in a WM_COMMAND to its parent, WM_CLOSE or
// the system menu's SC_CLOSE to a window, a left click or the space bar
// posted to a control as the system's input would arrive, BM_SETCHECK to a
// radio button, and log-off's WM_QUERYENDSESSION then WM_ENDSESSION to a
// top-level window, ending the session or cancelled. Whether the program answered is in the record, not in
// the exit status.
int SendCommand(const std::wstring& what, HWND hwnd)
{
    if (!IsWindow(hwnd)) {
        std::fprintf(stderr, "win32reader: no window %llu\n", static_cast<unsigned long long>(UINT_PTR(hwnd)));
        return 1;
    }
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool posted;
    };
    HWND to = hwnd;
    std::vector<Message> messages;
    RECT client{};
    GetClientRect(hwnd, &client);
    const LPARAM centre = MAKELPARAM(client.right / 2, client.bottom / 2);
    if (what == L"click") {
        messages = {{BM_CLICK, 0, 0, false}};
    } else if (what == L"command") {
        to = GetParent(hwnd);
        messages = {{WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd), false}};
    } else if (what == L"close") {
        messages = {{WM_CLOSE, 0, 0, false}};
    } else if (what == L"sysclose") {
        messages = {{WM_SYSCOMMAND, SC_CLOSE, 0, false}};
    } else if (what == L"mouse") {
        messages = {{WM_LBUTTONDOWN, MK_LBUTTON, centre, true}, {WM_LBUTTONUP, 0, centre, true}};
    } else if (what == L"space") {
        const LPARAM scan = LPARAM(MapVirtualKeyW(VK_SPACE, MAPVK_VK_TO_VSC)) << 16;
        messages = {{WM_KEYDOWN, VK_SPACE, 1 | scan, true}, {WM_KEYUP, VK_SPACE, 1 | scan | (LPARAM(3) << 30), true}};
    } else if (what == L"check") {
        messages = {{BM_SETCHECK, BST_CHECKED, 0, false}};
    } else if (what == L"text") {
        messages = {{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Другое"), false}};
    } else if (what == L"state") {
        messages = {{BM_SETSTATE, TRUE, 0, false}};
    } else if (what == L"endsession" || what == L"cancelledsession") {
        // Cancelled: another program refused the log-off, and the system says so.
        messages = {{WM_QUERYENDSESSION, 0, LPARAM(ENDSESSION_LOGOFF), false},
            {WM_ENDSESSION, what == L"endsession", LPARAM(ENDSESSION_LOGOFF), false}};
    } else {
        return Usage();
    }
    bool answered = true;
    DWORD error = 0;
    DWORD_PTR result = 0;
    for (const Message& message : messages) {
        SetLastError(0);
        answered = message.posted ? PostMessageW(to, message.message, message.wParam, message.lParam) != 0
                                  : Send(to, message.message, message.wParam, message.lParam, &result);
        error = answered ? 0 : GetLastError();
        if (!answered)
            break;
    }
    // A handler that opens a modal box answers only once the box closes: that
    // is a timeout. A window that the message destroyed cannot answer at all.
    Object("sent")
        .Text("message", what)
        .Add("hwnd", Handle(to))
        .Flag("answered", answered)
        .Flag("timed_out", error == ERROR_TIMEOUT)
        .Flag("destroyed", !answered && !IsWindow(to))
        .Number("error", error)
        .Number("result", static_cast<long long>(result))
        .Print();
    return 0;
}

int SchemeCommand(int argc, wchar_t** argv, int i)
{
    const std::wstring command = argv[i];
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    if (command == L"colours") {
        std::vector<int> elements;
        std::vector<COLORREF> values;
        for (int k = i + 1; k + 3 < argc; k += 4) {
            elements.push_back(int(std::wcstol(argv[k], nullptr, 10)));
            values.push_back(RGB(std::wcstol(argv[k + 1], nullptr, 10), std::wcstol(argv[k + 2], nullptr, 10),
                std::wcstol(argv[k + 3], nullptr, 10)));
        }
        if (elements.empty() || !SetSysColors(int(elements.size()), elements.data(), values.data()))
            return Usage();
    } else if (i + 1 < argc) {
        contrast.dwFlags = std::wstring(argv[i + 1]) == L"on" ? HCF_HIGHCONTRASTON : 0;
        if (!SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof contrast, &contrast, SPIF_SENDCHANGE))
            return Usage();
    } else {
        return Usage();
    }
    contrast = HIGHCONTRASTW{};
    contrast.cbSize = sizeof contrast;
    const bool on = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)
        && (contrast.dwFlags & HCF_HIGHCONTRASTON);
    Object("scheme").Flag("highcontrast", on).Print();
    std::fflush(stdout);
    return 0;
}

struct TitleSearch {
    const wchar_t* title;
    std::vector<HWND> found;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM data)
{
    auto* search = reinterpret_cast<TitleSearch*>(data);
    if (IsWindowVisible(hwnd) && TextOf(hwnd) == search->title)
        search->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> WindowsTitled(const wchar_t* title)
{
    TitleSearch search{title, {}};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    Target target;
    DWORD wait = 0;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == L'-'; i += 2) {
        const std::wstring option = argv[i];
        if (option == L"--title")
            target.title = argv[i + 1];
        else if (option == L"--exe")
            target.exe = argv[i + 1];
        else if (option == L"--hwnd")
            target.hwnd = HandleArgument(argv[i + 1]);
        else if (option == L"--wait")
            wait = DWORD(std::wcstoul(argv[i + 1], nullptr, 10));
        else if (option == L"--timeout")
            g_timeout = UINT(std::wcstoul(argv[i + 1], nullptr, 10));
        else
            return Usage();
    }
    if (i >= argc)
        return Usage();
    const std::wstring command = argv[i];
    if (command == L"colours" || command == L"highcontrast")
        return SchemeCommand(argc, argv, i);
    if (command == L"send")
        return i + 2 < argc ? SendCommand(argv[i + 1], HandleArgument(argv[i + 2])) : Usage();
    if (!target.title && !target.exe && !target.hwnd)
        return Usage();
    if (command == L"windows") {
        if (!target.title)
            return Usage();
        for (HWND found : WindowsTitled(target.title))
            PrintTopLevel("window", found);
        std::fflush(stdout);
        return 0;
    }
    const bool window = command == L"window" || command == L"dump";
    const bool box = command == L"box" || command == L"dump";
    const bool msaa = command == L"msaa" || command == L"dump";
    if (!window && !box && !msaa)
        return Usage();

    HWND top = nullptr;
    if (!WaitFor(wait, [&] { return (top = target.Find()) != nullptr; })) {
        std::fprintf(stderr, "win32reader: no such window\n");
        return 1;
    }
    const DWORD pid = ProcessOf(top);
    // Asked for the box alone, wait for it to open.
    if (command == L"box" && !WaitFor(wait, [&] { return !BoxesOf(pid).empty(); })) {
        std::fprintf(stderr, "win32reader: the process shows no message box\n");
        return 1;
    }
    if (window) {
        PrintTopLevel("window", top);
        PrintControls(top);
    }
    if (box) {
        for (HWND found : BoxesOf(pid))
            PrintBox(found);
    }
    if (msaa) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        PrintAccessible(top);
        for (HWND child : Children(top))
            PrintAccessible(child);
        for (HWND found : BoxesOf(pid)) {
            PrintAccessible(found);
            for (HWND child : Children(found))
                PrintAccessible(child);
        }
        CoUninitialize();
    }
    std::fflush(stdout);
    return 0;
}
