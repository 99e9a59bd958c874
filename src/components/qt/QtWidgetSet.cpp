#include "QtWidgetSet.h"

#include "TApplication.h"
#include "QtWidgets.h"

#include "TForm.h"
#include "desktop/Desktop.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

#include <climits>
#include <vector>
#include <unistd.h>

std::unique_ptr<TWidgetSet> CreateWidgetSet() { return std::make_unique<qt::WidgetSet>(); }

namespace qt {

QAccessibleInterface* AccessibleWindow(const QString& className, QObject* object);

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

// Qt is handed no command-line arguments, so none of its own options can change the program.
WidgetSet::WidgetSet()
    : m_programPath(ProgramPath())
{
    m_argv[0] = m_programPath.data();
    desktop::BeforeToolkit(m_argv[0]);
    m_qt = std::make_unique<QApplication>(m_argc, m_argv);
    desktop::ToolkitStarted();
    desktop::KeepIndicatorsVisible();
    // Behind the box, as the layer counts boxes: the program's forms.
    desktop::InstallAccessibility(
        AccessibleWindow, [](const QWidget* window) { return TApplication::InputBlocked() && FormOfWindow(window); });
}

WidgetSet::~WidgetSet() { desktop::ToolkitEnding(); }

String WidgetSet::ProgramFileName() const { return m_programPath.substr(m_programPath.find_last_of('/') + 1); }

void WidgetSet::SetApplicationTitle(const String& title) { QCoreApplication::setApplicationName(ToQString(title)); }

void WidgetSet::LoadApplicationIcon()
{
    // The icon is XPM, which is C: its rows are the quoted strings. Handed
    // to QImage as rows, it is read by the same XPM reader as through
    // QImageReader, without the image plugins' index that the reader loads
    // first: a tenth of the instructions.
    QFile file(QStringLiteral(":/MAINICON"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray text = file.readAll();
    std::vector<const char*> rows;
    for (qsizetype at = text.indexOf('"'); at >= 0;) {
        const qsizetype end = text.indexOf('"', at + 1);
        if (end < 0)
            break;
        text[end] = '\0';
        rows.push_back(text.constData() + at + 1);
        at = text.indexOf('"', end + 1);
    }
    const QImage icon(rows.data());
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

std::optional<std::string> WidgetSet::ReadResource(const String& name, std::size_t limit, String& error) const
{
    QFile file(ToQString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        error = FromQString(file.errorString());
        return std::nullopt;
    }
    return FromUtf8(file.read(qint64(limit)));
}

int WidgetSet::Run() { return QApplication::exec(); }

TSystemColors WidgetSet::SystemColors() const
{
    const QPalette palette = QGuiApplication::palette();
    TSystemColors colors;
    colors.window = ToRgb(palette.color(QPalette::Base));
    colors.windowText = ToRgb(palette.color(QPalette::WindowText));
    colors.buttonFace = ToRgb(palette.color(QPalette::Button));
    colors.buttonText = ToRgb(palette.color(QPalette::ButtonText));
    colors.face = ToRgb(palette.color(QPalette::Window));
    return colors;
}

} // namespace qt
