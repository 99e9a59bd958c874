#pragma once

#include "WidgetSet.h"

#include <memory>

class TButton;
class TRadioGroup;

// The standard controls the components are shown with.
namespace win32 {

std::unique_ptr<TNativeLabel> MakeLabel();
std::unique_ptr<TNativePanel> MakePanel();
std::unique_ptr<TNativeButton> MakeButton(TButton& button);
std::unique_ptr<TNativeRadioGroup> MakeRadioGroup(TRadioGroup& group);

} // namespace win32
