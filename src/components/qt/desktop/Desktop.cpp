#include "Desktop.h"

#include "GtkAccessibility.h"
#include "ModalAccessibility.h"
#include "SessionBus.h"
#include "StartAhead.h"
#include "ToolkitStart.h"

#include <QWidget>

void desktop::BeforeToolkit(const char* program)
{
    UseOnlyAnExistingSessionBus();
    KeepGtkOffTheAccessibilityBus();
    StartAhead();
    HoldStartMessages(program);
}

void desktop::ToolkitStarted()
{
    PassOnStartMessages();
    FinishStartAhead();
    UseTheDisplaysSessionBus();
}

void desktop::InstallAccessibility(QAccessible::InterfaceFactory windows)
{
    QAccessible::installFactory(windows);
    // Last, so that it wraps what the others give.
    BlockAssistiveInputBehindModalBoxes();
}

bool desktop::BlockedByModalBox(const QWidget* widget) { return IsBlockedByModalBox(widget); }
