/*
 * Runs the program on Win32: owns the shared State, makes the native controls, reads resources and
 * pumps messages. The State is made with the widget set, before any window, because windows
 * register themselves in it through Current(). In the loop a key is offered to the form's own
 * rules first, then to the dialog manager, and what neither takes is dispatched as usual.
 */
#include "Win32WidgetSet.h"

#include "TForm.h"
#include "Win32Controls.h"
#include "Win32Form.h"
#include "Win32MessageBox.h"
#include "Win32Screen.h"
#include "Win32State.h"
#include "Win32Text.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>

namespace win32 {
namespace {

// The key as the form's keyboard rules take it; none for a key they leave
// to the system (Tab, Space, Escape, the dialog manager's rest).
std::optional<TKeyPress> KeyPressOf(const MSG& message)
{
    switch (message.message) {
    case WM_CHAR:
    case WM_SYSCHAR: {
        const auto unit = wchar_t(message.wParam);
        // Enter, Tab and Escape also arrive as characters below the space and are dropped here.
        // Half of a surrogate pair is no character by itself, so it is dropped too.
        if (unit <= L' ' || IS_HIGH_SURROGATE(unit) || IS_LOW_SURROGATE(unit))
            return std::nullopt;
        return TKeyPress{TKeyPress::Character, char32_t(unit), message.message == WM_SYSCHAR};
    }
    case WM_KEYDOWN:
        switch (message.wParam) {
        // Bit 30 of lParam is set when the key was already down, which tells a held Enter from a
        // first press.
        case VK_RETURN: return TKeyPress{TKeyPress::Enter, 0, false, (message.lParam & (LPARAM(1) << 30)) != 0};
        case VK_LEFT: return TKeyPress{TKeyPress::Left};
        case VK_RIGHT: return TKeyPress{TKeyPress::Right};
        case VK_UP: return TKeyPress{TKeyPress::Up};
        case VK_DOWN: return TKeyPress{TKeyPress::Down};
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

} // namespace

WidgetSet::WidgetSet()
    : m_state(std::make_unique<State>())
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

// Every form and control is gone by now: the application object releases
// them before the widget set.
WidgetSet::~WidgetSet() = default;

String WidgetSet::ProgramFileName() const
{
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(length);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // kept. "C:\bin\app.exe" gives "app.exe".
    return Narrow(path.substr(path.find_last_of(L"\\/") + 1));
}

// An icon loaded this way is shared and belongs to the system, so the State's destructor does not
// destroy it.
void WidgetSet::LoadApplicationIcon() { m_state->icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"); }

// ":/Unit1.form" is the resource UNIT1_FORM; other names are files.
std::optional<std::string> WidgetSet::ReadResource(const String& name, std::size_t limit, String& error) const
{
    if (name.starts_with(":/")) {
        std::wstring id = Wide(name.substr(2));
        for (wchar_t& c : id)
            c = c == L'.' ? L'_' : wchar_t(towupper(c));
        HRSRC found = FindResourceW(nullptr, id.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
        HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
        if (!loaded) {
            error = "no such resource";
            return std::nullopt;
        }
        const auto* data = static_cast<const char*>(LockResource(loaded));
        // Resource memory stays with the module and needs no release; the text is copied out, at
        // most limit bytes of it.
        return std::string(data, std::min<std::size_t>(SizeofResource(nullptr, found), limit));
    }
    HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot open the file";
        return std::nullopt;
    }
    // The buffer is made limit bytes long up front and then cut to what was read, so a longer file
    // ends at limit.
    std::string text(limit, '\0');
    DWORD read = 0;
    ReadFile(file, text.data(), DWORD(limit), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

int WidgetSet::Run()
{
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 on an error; comparing with > 0 ends the loop on
    // both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        const HWND root = GetAncestor(message.hwnd, GA_ROOT);
        // WM_CHAR is made from WM_KEYDOWN by translation. An arrow or Enter the form takes here
        // skips that, so no character follows it.
        if (Form* form = Form::OfWindow(root)) {
            // Letters and the arrows are the form's keyboard rules'.
            if (const std::optional<TKeyPress> key = KeyPressOf(message); key && form->Component().KeyPressed(*key))
                continue;
            // The dialog manager's keyboard for the rest: Tab in the order
            // of the windows (the system's convention), Space and Enter.
            if (IsDialogMessageW(root, &message))
                continue;
        }
        // IsDialogMessageW has already dispatched what it handled, so such a message must not come
        // this far or it would be delivered twice.
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

TSystemColors WidgetSet::SystemColors() const
{
    TSystemColors colors;
    colors.window = win32::SystemColor(Graphics::clWindow);
    colors.windowText = win32::SystemColor(Graphics::clWindowText);
    colors.buttonFace = colors.face = win32::SystemColor(Graphics::clBtnFace);
    colors.buttonText = win32::SystemColor(Graphics::clBtnText);
    colors.only = HighContrastOn(m_state->highContrast());
    return colors;
}

void WidgetSet::ShowMessage(const TMessage& message) { ShowMessageBox(message); }

std::unique_ptr<TNativeForm> WidgetSet::CreateForm(TForm& form) { return std::make_unique<Form>(form); }
std::unique_ptr<TNativeLabel> WidgetSet::CreateLabel(TLabel&) { return MakeLabel(); }
std::unique_ptr<TNativePanel> WidgetSet::CreatePanel(TPanel&) { return MakePanel(); }
std::unique_ptr<TNativeButton> WidgetSet::CreateButton(TButton& button) { return MakeButton(button); }
std::unique_ptr<TNativeRadioGroup> WidgetSet::CreateRadioGroup(TRadioGroup& group) { return MakeRadioGroup(group); }

} // namespace win32

// Defined outside the namespace because the layer calls it by this plain name. The recording
// widget set of the tests defines the same function, so a program links one or the other.
std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<win32::WidgetSet>(); }
