#pragma once

#include "WidgetSet.h"

struct PageEvent;

// The web widget set's controls, as its message loop reaches them.
namespace web {

// The page's element of a native control.
int ElementOf(TNativeControl* native);

// What the page reported for a control: the event goes to it.
void DeliverToControl(const PageEvent& event);

// Whether any form's window is on the page.
bool AnyFormVisible();

// The desktop's colours have changed: every form shows them afresh.
void ReapplyColors();

// The viewport has changed: every window is kept inside it.
void KeepFormsInside();

std::unique_ptr<TNativeForm> MakeForm(TForm& form);
std::unique_ptr<TNativeLabel> MakeLabel();
std::unique_ptr<TNativePanel> MakePanel();
std::unique_ptr<TNativeButton> MakeButton(TButton& button);
std::unique_ptr<TNativeRadioGroup> MakeRadioGroup(TRadioGroup& group);

} // namespace web
