/*
 * Gathers the text, the main form, the title and the form's status texts into one message, then
 * hands it to the widget set with the modal count raised for the length of that call.
 */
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
    if (message.owner) {
        // Single spaces join the texts, so "Ready" and "3 files" give "Ready 3 files".
        for (const String& status : message.owner->StatusTexts())
            message.description += (message.description.empty() ? "" : " ") + status;
    }
    if (Application)
        Application->BeginModal();
    WidgetSet().ShowMessage(message);
    if (Application)
        Application->EndModal();
}
