#include "ShowMessage.h"

#include "TApplication.h"
#include "TForm.h"
#include "WidgetSet.h"

void ShowMessage(const std::string& text)
{
    TMessage message;
    message.text = text;
    message.owner = Application ? Application->MainForm() : nullptr;
    message.title = Application ? Application->Title() : String();
    // The box is heard with the status of the window it stands over.
    if (message.owner) {
        for (const String& status : message.owner->StatusTexts())
            message.description += (message.description.empty() ? "" : " ") + status;
    }
    // The focus comes back where it was, and is seen there: the user goes on
    // from where the box interrupted, whichever way it was closed.
    const auto focus = message.owner ? message.owner->FocusedStop() : std::nullopt;
    if (Application)
        Application->BeginModal();
    WidgetSet().ShowMessage(message);
    if (Application)
        Application->EndModal();
    if (message.owner)
        message.owner->RestoreFocus(focus);
}
