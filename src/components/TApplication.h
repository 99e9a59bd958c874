#pragma once

#include "TObject.h"

#include <exception>

class TForm;

// The application object: the program's title and icon, its forms and its
// message loop, over the widget set the program is linked with.
class TApplication : public TObject {
public:
    TApplication();
    ~TApplication() override;

    // The program file's name without its folder, cut at its first dot,
    // every letter after the first in lower case.
    const String& Title() const { return m_title; }
    static String TitleFromFileName(const String& fileName);

    // Loads the program's icon for all its windows.
    void Initialize();

    // Creates a form owned by the application; the first becomes the main
    // form. A form that does not load is reported on standard error, and
    // Run() then ends at once with a failure.
    template <class T> void CreateForm(T*& reference)
    {
        try {
            reference = new T(this);
        } catch (const std::exception& error) {
            reference = nullptr;
            StartFailed(error);
            return;
        }
        AddForm(reference);
    }

    TForm* MainForm() const { return m_mainForm; }

    // Shows the main form and runs the message loop until it is closed.
    int Run();

    // While a box is open, no window behind it takes input from any source.
    static bool InputBlocked();
    // Counts the boxes open.
    void BeginModal() { ++m_modalLevel; }
    void EndModal() { --m_modalLevel; }

private:
    void AddForm(TForm* form);
    void StartFailed(const std::exception& error);

    String m_title;
    TForm* m_mainForm = nullptr;
    bool m_startFailed = false;
    int m_modalLevel = 0;
};

extern TApplication* Application;
