#include "TApplication.h"

#include "ModalAccessibility.h"
#include "SessionBus.h"
#include "TForm.h"
#include "ToolkitStart.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <filesystem>
#include <system_error>

TApplication* Application = nullptr;

namespace {

std::string ProgramPath()
{
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("halfbottle") : path.string();
}

} // namespace

TApplication::TApplication()
    : m_programPath(ProgramPath())
{
    m_argv[0] = m_programPath.data();
    UseOnlyAnExistingSessionBus();
    m_qt = StartToolkit(m_argc, m_argv);
    UseTheDisplaysSessionBus();
    BlockAssistiveInputBehindModalBoxes();
    m_title = TitleFromFileName(QString::fromStdString(m_programPath));
    QCoreApplication::setApplicationName(m_title);
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go before the toolkit they live in.
    qDeleteAll(findChildren<TForm*>(Qt::FindDirectChildrenOnly));
    if (Application == this)
        Application = nullptr;
}

QString TApplication::TitleFromFileName(const QString& path)
{
    QString name = path.section(QLatin1Char('/'), -1);
    name = name.left(name.indexOf(QLatin1Char('.')));
    return name.left(1) + name.mid(1).toLower();
}

void TApplication::Initialize()
{
    // Naming the format spares loading the MIME database to guess it.
    QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/MAINICON"), "XPM")));
}

void TApplication::AddForm(TForm* form)
{
    if (!m_mainForm)
        m_mainForm = form;
}

void TApplication::StartFailed(const std::exception& error)
{
    std::fprintf(stderr, "%s\n", error.what());
    m_startFailed = true;
}

int TApplication::Run()
{
    if (m_startFailed || !m_mainForm)
        return 1;
    BlockAssistiveInputBehindModalBoxes();
    m_mainForm->Show();
    return QApplication::exec();
}
