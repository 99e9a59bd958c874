#include "QtWidgetSet.h"
#include "QtWidgets.h"

#include "TForm.h"
#include "desktop/Desktop.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <climits>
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

TRgb ToRgb(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return {std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue())};
}

class ScreenCentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // The box sizes itself by its layout, so the room goes to its text.
    void FitTitle()
    {
        for (QLabel* label : findChildren<QLabel*>()) {
            if (label->text() == text()) {
                const QMargins margins = layout()->contentsMargins();
                label->setMinimumWidth(TitleWidth() - margins.left() - margins.right());
            }
        }
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The box has its final size only now; the move lands before it is mapped.
        QMessageBox::showEvent(event);
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        const QSize outer = frameGeometry().size();
        move(screen->geometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
    }

private:
    // A frame's title shows whole only if the box is wider than its text in
    // the usual title font, the desktop's bold, by the room of an icon and
    // three buttons on either side: managers draw the buttons whatever the
    // box asks for, and some centre the title on the whole bar.
    int TitleWidth() const
    {
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(windowTitle()) + 7 * metrics.height();
    }
};

} // namespace

// Qt is handed no command-line arguments, so none of its own options can change the program.
WidgetSet::WidgetSet()
    : m_programPath(ProgramPath())
{
    m_argv[0] = m_programPath.data();
    desktop::BeforeToolkit(m_argv[0]);
    m_qt = std::make_unique<QApplication>(m_argc, m_argv);
    desktop::ToolkitStarted();
    desktop::InstallAccessibility(AccessibleWindow);
}

WidgetSet::~WidgetSet() = default;

String WidgetSet::ProgramFileName() const { return m_programPath.substr(m_programPath.find_last_of('/') + 1); }

void WidgetSet::SetApplicationTitle(const String& title) { QCoreApplication::setApplicationName(ToQString(title)); }

void WidgetSet::LoadApplicationIcon()
{
    // Naming the format spares loading the MIME database to guess it.
    QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/MAINICON"), "XPM")));
}

std::optional<std::string> WidgetSet::ReadResource(const String& name, std::size_t limit, String& error) const
{
    QFile file(ToQString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        error = FromQString(file.errorString());
        return std::nullopt;
    }
    return file.read(qint64(limit)).toStdString();
}

void WidgetSet::LoadFailed()
{
    // The half-built form goes before any event loop has run, and Qt
    // drops each widget's queued request to be polished with a search of
    // the whole queue: a scan per widget. Delivered now, as the loop
    // would deliver them, they go in one pass; shown widgets are polished
    // already, so for them the request does nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
}

int WidgetSet::Run() { return QApplication::exec(); }

TRgb WidgetSet::SystemColor(TColor color) const
{
    const QPalette palette = QGuiApplication::palette();
    switch (color) {
    case Graphics::clWindow: return ToRgb(palette.color(QPalette::Base));
    case Graphics::clWindowText: return ToRgb(palette.color(QPalette::WindowText));
    case Graphics::clBtnFace: return ToRgb(palette.color(QPalette::Button));
    case Graphics::clBtnText: return ToRgb(palette.color(QPalette::ButtonText));
    default: return ToRgb(palette.color(QPalette::Window));
    }
}

TRgb WidgetSet::DefaultFace() const { return ToRgb(QGuiApplication::palette().color(QPalette::Window)); }

void WidgetSet::ShowMessage(const TMessage& message)
{
    QWidget* owner = message.owner ? WidgetOf(*message.owner) : QApplication::activeWindow();
    TForm* form = message.owner ? message.owner : FormOfWindow(owner);
    String description = message.description;
    if (!message.owner && form) {
        for (const String& status : form->StatusTexts())
            description += (description.empty() ? "" : " ") + status;
    }
    ScreenCentredMessageBox box(owner);
    box.setWindowTitle(message.title.empty() ? QCoreApplication::applicationName() : ToQString(message.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(message.text));
    box.FitTitle();
    // Assistive technology names the box by its title and reads its text;
    // the status of the window it stands over is said with it.
    if (form)
        box.setAccessibleDescription(ToQString(description));
    box.setIcon(QMessageBox::NoIcon);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setIcon(QIcon()); // a plain box: no glyph on its button either
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    // A close button only: nothing to minimise, maximise or resize in a box of
    // fixed size. After the modality, which sets the box's flags afresh.
    box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.exec();
    // Give the keyboard back to the window the box stood over, also where no window manager does.
    if (owner)
        owner->activateWindow();
}

} // namespace qt
