/*
 * Orders the desktop workarounds around the QApplication's life: environment and early work before
 * it, what needs it afterwards, and the ahead work ended before its destruction.
 */
#include "Desktop.h"

#include "AccessibilityBuses.h"
#include "GtkAccessibility.h"
#include "ModalAccessibility.h"
#include "ServerFrame.h"
#include "SessionBus.h"
#include "StartAhead.h"
#include "ToolkitStart.h"

void desktop::BeforeToolkit(const char* program)
{
    UseOnlyAnExistingSessionBus();
    KeepGtkOffTheAccessibilityBus();
    // After the setenv call above, since changing the environment is unsafe while another thread
    // reads it.
    StartAhead();
    StartAskingForTheServerFrame();
    HoldStartMessages(program);
}

void desktop::ToolkitStarted()
{
    PassOnStartMessages();
    FinishStartAhead();
    UseTheDisplaysSessionBus();
    // The bus address is read here, during the call, so the session bus must be settled first;
    // only the returned function, possibly empty, is left for the thread.
    ThenEndAhead(ConnectionsToTheAccessibilityBuses());
    GoOnAskingForTheServerFrame();
}

void desktop::ToolkitEnding() { EndAhead(); }

void desktop::InstallAccessibility(
    QAccessible::InterfaceFactory windows, std::function<bool(const QWidget* window)> blocked)
{
    QAccessible::installFactory(windows);
    // Last, so that it wraps what the others give.
    BlockAssistiveInputBehindModalBoxes(std::move(blocked));
}
