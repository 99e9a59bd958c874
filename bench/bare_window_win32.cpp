// The Windows program's start-up reference: its window at 96 DPI built
// directly with Win32's ordinary calls, so that the difference in start-up is
// what the form reading and the component layer add. "Поторить" opens the
// end message, for the tests that read a box.

// The program's own close glyph, ahead of the system's headers as it needs.
#include "Win32Glyph.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <iterator>

namespace {

// Builds the window from Win32 controls and then lets messages drive it. wWinMain registers the
// class and creates the window; WM_CREATE arrives inside that call, so Create has filled g_window
// before CreateWindowExW returns and the focus can go straight to a stored handle. From then on
// WindowProc colours the labels, draws the panel, scrolls and answers the two buttons, finding
// what it needs in g_window. That state is global, so it serves one window at a time.
constexpr wchar_t kTitle[] = L"Проверь себя!";
constexpr UINT kExitId = 200;
constexpr UINT kRepeatId = 201;
// A radio button's id is this plus 10 * row + item: row 2, item 3 gets 123. The four rows end at
// 134, clear of the two button ids.
constexpr UINT kFirstItemId = 100;

HFONT Font(const wchar_t* face, int height, bool bold = false, bool italic = false, bool underline = false)
{
    // A negative height asks for the character height without internal leading, so -11 means 11
    // pixels. The caller owns the font.
    return CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// The form's face where the system has it; otherwise the metric-compatible
// family the Linux program uses. A face the system lacks is given another
// under its name, so ask which face a font of that name really has.
const wchar_t* FormFace()
{
    constexpr wchar_t kFormFace[] = L"MS Sans Serif";
    HFONT font = Font(kFormFace, -11);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(screen, LF_FACESIZE, face);
    // The font has to leave the device context before it can be deleted.
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    return lstrcmpiW(face, kFormFace) == 0 ? kFormFace : L"Liberation Sans";
}

struct Label {
    const wchar_t* text;
    RECT bounds; // left, top, width, height
    COLORREF colour;
    bool wrap;
};

// The colours the form names: clBlue, clFuchsia, clNavy, clRed.
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
// The order counts: a label's index here is also its index in g_window.labels, which is how
// WM_CTLCOLORSTATIC finds its colour, and entry 0 is the one that gets the question font.
const Label kLabels[] = {
    {L"Перед вами бутылка какого-нибудь напитка. Как вы считаете бутылка...", {48, 16, 369, 48}, kBlue, true},
    {L"Уверен", {240, 96, 71, 20}, RGB(255, 0, 255), false},
    {L"Не уверен", {376, 96, 96, 20}, RGB(0, 0, 128), false},
    {L"Наполовину пустая", {0, 144, 174, 20}, kRed, false},
    {L"Наполовину полная", {0, 192, 178, 20}, kRed, false},
    {L"Зависит от содержимого", {0, 240, 224, 20}, kRed, false},
    {L"Без разницы", {0, 288, 117, 20}, kRed, false},
};

// Just the fonts and the controls that are addressed after creation. Controls use a font set by
// WM_SETFONT without owning it, so the fonts must last as long as the controls.
struct Window {
    HFONT formFont = nullptr;
    HFONT questionFont = nullptr;
    HFONT headingFont = nullptr;
    HWND labels[std::size(kLabels)] = {};
    HWND panel = nullptr;
    HWND exit = nullptr;
};

Window g_window;

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, UINT id,
    HFONT font)
{
    // For a child window the menu parameter carries the control's id, which comes back in
    // WM_COMMAND.
    HWND child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// A label grows to its text, as an auto-sized label does, and is never smaller than laid out.
void AddLabel(HWND parent, size_t index, HFONT font)
{
    const Label& label = kLabels[index];
    // DT_CALCRECT starts from this width: wrapped text keeps to it and extends the bottom, while a
    // single line moves the right edge to the text's end.
    RECT text{0, 0, label.bounds.right, 0};
    HDC dc = GetDC(parent);
    HGDIOBJ old = SelectObject(dc, font);
    DrawTextW(dc, label.text, -1, &text, DT_CALCRECT | DT_NOPREFIX | (label.wrap ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(parent, dc);
    // A single line laid out 174 wide becomes 180 if its text measures 180, but stays 174 if it
    // measures 160. The wrapped question keeps its 369 and can grow just in height.
    const int width = label.wrap ? label.bounds.right : std::max<int>(label.bounds.right, text.right);
    const int height = std::max<int>(label.bounds.bottom, text.bottom);
    g_window.labels[index] = Child(parent, L"STATIC", label.text,
        SS_NOPREFIX | (label.wrap ? SS_LEFT : SS_LEFTNOWORDWRAP), label.bounds.left, label.bounds.top, width, height, 0,
        font);
}

void Create(HWND window)
{
    const wchar_t* face = FormFace();
    g_window.formFont = Font(face, -11);
    g_window.questionFont = Font(face, -19, true, true, true);
    g_window.headingFont = Font(face, -16, true, true);

    // Creation order is also the order in which Tab and the arrow keys move, so moving these
    // blocks changes the keyboard's path.
    for (size_t i = 0; i < std::size(kLabels); ++i)
        AddLabel(window, i, i == 0 ? g_window.questionFont : g_window.headingFont);

    // Panel1: raised, one bevel, the caption centred; drawn in WM_DRAWITEM.
    g_window.panel = Child(window, L"STATIC", L"", SS_OWNERDRAW, 16, 328, 185, 41, 0, g_window.headingFont);

    for (int row = 0; row < 4; ++row) {
        // The group box and its radio buttons are siblings under the window, so disabling the box
        // would not disable them; each takes the style itself.
        const DWORD disabled = row == 0 ? 0 : WS_DISABLED;
        const int left = 248;
        const int top = 136 + 48 * row;
        Child(window, L"BUTTON", L"", BS_GROUPBOX | WS_GROUP | disabled, left, top, 225, 33, 0, g_window.formFont);
        for (int item = 0; item < 5; ++item) {
            const wchar_t caption[2] = {wchar_t(L'1' + item), 0};
            // WS_GROUP on the first item starts a new group, which keeps the choice and the arrow
            // keys within the row; the next control with WS_GROUP ends it.
            Child(window, L"BUTTON", caption,
                BS_AUTORADIOBUTTON | disabled | (item == 0 ? WS_GROUP | WS_TABSTOP : 0), left + 8 + 43 * item,
                top + 14, 43, 15, UINT(kFirstItemId + 10 * row + item), g_window.formFont);
        }
    }

    g_window.exit = Child(window, L"BUTTON", L"&Выход", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 360, 344, 75, 25,
        kExitId, g_window.formFont);
    SendMessageW(g_window.exit, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(win32::CloseGlyph(16, g_window.exit)));
    Child(window, L"BUTTON", L"Поторить", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 240, 336, 75, 25, kRepeatId,
        g_window.formFont);
}

// The controls' extent: a client area smaller than this scrolls.
constexpr SIZE kExtent{473, 369};

// Bars sized to the client area, hidden while it holds the whole extent; a
// larger area scrolls back what no longer needs scrolling.
void UpdateScrollBars(HWND window, int width, int height)
{
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(window, bar, &info);
        // Read before the range changes, as setting a new page can pull the position back. With a
        // height of 300 the last position is 368 - 300 + 1 = 69; growing to 340 lowers it to 29,
        // so the controls move down by 40.
        const int before = info.nPos;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMax = (bar == SB_HORZ ? kExtent.cx : kExtent.cy) - 1;
        info.nPage = UINT(bar == SB_HORZ ? width : height);
        const int moved = before - SetScrollInfo(window, bar, &info, TRUE);
        if (moved)
            ScrollWindowEx(window, bar == SB_HORZ ? moved : 0, bar == SB_VERT ? moved : 0, nullptr, nullptr, nullptr,
                nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    }
}

void Scroll(HWND window, int bar, WORD request)
{
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window, bar, &info);
    const int before = info.nPos;
    const int line = 16;
    switch (request) {
    case SB_LINEUP: info.nPos -= line; break;
    case SB_LINEDOWN: info.nPos += line; break;
    case SB_PAGEUP: info.nPos -= int(info.nPage); break;
    case SB_PAGEDOWN: info.nPos += int(info.nPage); break;
    // The position in the message has just 16 bits; nTrackPos gives the whole value.
    case SB_THUMBTRACK: info.nPos = info.nTrackPos; break;
    case SB_TOP: info.nPos = info.nMin; break;
    case SB_BOTTOM: info.nPos = info.nMax; break;
    }
    info.fMask = SIF_POS;
    SetScrollInfo(window, bar, &info, TRUE);
    // Windows clamps the position, so it is read back before moving anything. At 60 of at most 69,
    // a line down asks for 76 and gets 69: the contents move by 9, not 16. SB_BOTTOM relies on
    // this too.
    GetScrollInfo(window, bar, &info);
    const int moved = before - info.nPos;
    if (moved)
        ScrollWindowEx(window, bar == SB_HORZ ? moved : 0, bar == SB_VERT ? moved : 0, nullptr, nullptr, nullptr,
            nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

void DrawPanel(const DRAWITEMSTRUCT& item)
{
    RECT rect = item.rcItem;
    // An owner-drawn control paints its own background, so the face is filled before the edge and
    // text.
    FillRect(item.hDC, &rect, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(item.hDC, &rect, BDR_RAISEDINNER, BF_RECT);
    wchar_t text[64];
    const int length = GetWindowTextW(item.hwndItem, text, 64);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, kBlue);
    HGDIOBJ old = SelectObject(item.hDC, g_window.headingFont);
    DrawTextW(item.hDC, text, length, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item.hDC, old);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        Create(window);
        return 0;
    case WM_CTLCOLORSTATIC: {
        const HWND control = reinterpret_cast<HWND>(lParam);
        const auto* found = std::find(std::begin(g_window.labels), std::end(g_window.labels), control);
        // Radio buttons and group boxes send this message too; they are not in the array and get
        // the default colours.
        if (found == std::end(g_window.labels))
            break;
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kLabels[found - std::begin(g_window.labels)].colour);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        // A system colour brush belongs to Windows and must not be deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SIZE:
        UpdateScrollBars(window, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        Scroll(window, message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
        return 0;
    case WM_DRAWITEM:
        DrawPanel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        // Closing goes through WM_CLOSE, whose default handling destroys the window; WM_DESTROY
        // then posts the quit message that ends the loop.
        if (LOWORD(wParam) == kExitId && HIWORD(wParam) == BN_CLICKED)
            PostMessageW(window, WM_CLOSE, 0, 0);
        else if (LOWORD(wParam) == kRepeatId && HIWORD(wParam) == BN_CLICKED)
            MessageBoxW(window, L"Конец теста", L"halfbottle", MB_OK);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = WindowProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    cls.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));     // IDI_APPLICATION
    // A class background may be a system colour index plus one in place of a brush handle.
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = L"BareWindow";
    RegisterClassExW(&cls);

    HWND window = CreateWindowExW(0, cls.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW, 251, 146, 500, 414, nullptr,
        nullptr, instance, nullptr);
    ShowWindow(window, show);
    // Comes after ShowWindow, since activating the window gives the focus to the window itself by
    // default.
    SetFocus(g_window.exit);

    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on failure, so comparing with 0 ends the loop on
    // both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The dialog manager's keyboard: Tab, the arrows in a row, accelerators.
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}
