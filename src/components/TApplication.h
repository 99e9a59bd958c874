#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <string>

class QApplication;
class TForm;

// The application object: the program's title and icon, its forms and its
// message loop. It hands Qt no command-line
// arguments, so none of Qt's own options can change the program.
class TApplication : public QObject {
    Q_OBJECT

public:
    TApplication();
    ~TApplication() override;

    // The program file's name without its folder, cut at its first dot,
    // every letter after the first in lower case.
    QString Title() const { return m_title; }
    static QString TitleFromFileName(const QString& path);

    // Loads the program's icon, the XPM image in the resource ":/MAINICON", for all its windows.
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

private:
    void AddForm(TForm* form);
    void StartFailed(const std::exception& error);

    std::string m_programPath;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> m_qt;
    QString m_title;
    TForm* m_mainForm = nullptr;
    bool m_startFailed = false;
};

extern TApplication* Application;
