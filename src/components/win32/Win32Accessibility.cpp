// Names and descriptions through the system's annotation service: the
// standard proxies, and the UI Automation clients reading through them,
// tell an annotated property instead of their own for a window of a
// standard class.
// COM is loaded for it only once a client has asked.

#include "Win32Accessibility.h"

#include "Win32State.h"

#include <initguid.h>

#include <oleacc.h>

#include <map>
#include <utility>

namespace win32 {
namespace {

Annotations& Texts() { return Current().annotations; }

template <class Function> Function Find(HMODULE module, const char* name)
{
    // Through a pointer to a function of no arguments, which any other converts to and from.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

IAccPropServices* OpenService()
{
    const HMODULE ole = LoadLibraryW(L"ole32.dll");
    if (!ole)
        return nullptr;
    const auto initialize = Find<decltype(&CoInitializeEx)>(ole, "CoInitializeEx");
    const auto create = Find<decltype(&CoCreateInstance)>(ole, "CoCreateInstance");
    if (!initialize || !create)
        return nullptr;
    // The program's one thread: single-threaded apartment, as windows want.
    const HRESULT joined = initialize(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(joined) && joined != RPC_E_CHANGED_MODE)
        return nullptr;
    void* service = nullptr;
    if (FAILED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &service)))
        return nullptr;
    return static_cast<IAccPropServices*>(service);
}

MSAAPROPID PropertyId(Property property)
{
    return property == Property::Name ? PROPID_ACC_NAME : PROPID_ACC_DESCRIPTION;
}

void Hand(IAccPropServices* service, HWND hwnd, Property property, const std::wstring& text)
{
    MSAAPROPID id = PropertyId(property);
    if (text.empty())
        service->ClearHwndProps(hwnd, DWORD(OBJID_CLIENT), CHILDID_SELF, &id, 1);
    else
        service->SetHwndPropStr(hwnd, DWORD(OBJID_CLIENT), CHILDID_SELF, id, text.c_str());
}

} // namespace

Annotations::~Annotations()
{
    if (service)
        service->Release();
}

void Annotate(HWND hwnd, Property property, const std::wstring& text)
{
    Annotations& state = Texts();
    if (text.empty())
        state.texts.erase({hwnd, property});
    else
        state.texts[{hwnd, property}] = text;
    if (state.service)
        Hand(state.service, hwnd, property, text);
}

void AssistiveClientAsked()
{
    Annotations& state = Texts();
    if (state.asked)
        return;
    state.asked = true;
    state.service = OpenService();
    if (!state.service)
        return;
    for (const auto& [key, text] : state.texts)
        Hand(state.service, key.first, key.second, text);
}

void Forget(HWND hwnd)
{
    Annotations& state = Texts();
    for (Property property : {Property::Name, Property::Description}) {
        if (state.texts.erase({hwnd, property}) && state.service)
            Hand(state.service, hwnd, property, {});
    }
}

} // namespace win32
