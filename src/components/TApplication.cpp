#include "TApplication.h"

#include "TForm.h"
#include "desktop/Desktop.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <climits>
#include <cstdio>
#include <unistd.h>

TApplication* Application = nullptr;

namespace {

std::string ProgramPath()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path)
        return "halfbottle";
    return std::string(path, static_cast<size_t>(length));
}

} // namespace

TApplication::TApplication()
    : m_programPath(ProgramPath())
{
    m_argv[0] = m_programPath.data();
    desktop::BeforeToolkit(m_argv[0]);
    m_qt = std::make_unique<QApplication>(m_argc, m_argv);
    desktop::ToolkitStarted();
    desktop::KeepIndicatorsVisibleOnDarkFaces();
    desktop::InstallAccessibility(TForm::AccessibleWindow);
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
    m_mainForm->Show();
    return QApplication::exec();
}
