#include "TForm.h"

#include "desktop/Desktop.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

// The top-level widget of a form.
class FormWindow : public QWidget {
public:
    explicit FormWindow(const TForm* form)
        : m_form(form)
    {
    }
    const TForm* Form() const { return m_form; }

protected:
    // While a button or an item has the focus, its window's accelerator
    // letters work without Alt too.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->modifiers() == Qt::NoModifier && qobject_cast<QAbstractButton*>(focusWidget())
            && PressMnemonic(event)) {
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    bool PressMnemonic(const QKeyEvent* event)
    {
        if (event->text().size() != 1 || !event->text().front().isLetterOrNumber())
            return false;
        const QKeySequence wanted = QKeySequence::mnemonic(QStringLiteral("&") + event->text());
        const auto buttons = findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            if (button->isVisible() && button->isEnabled() && QKeySequence::mnemonic(button->text()) == wanted) {
                button->animateClick();
                return true;
            }
        }
        return false;
    }

    const TForm* m_form;
};

namespace {

// What Qt's own frame on Wayland takes: 3 px at the sides and the bottom, a 30 px title bar.
constexpr QSize QtWaylandFrame(6, 33);

} // namespace

TForm::TForm(QObject* owner)
    : TControl(new FormWindow(this), owner)
    , m_window(static_cast<FormWindow*>(Widget()))
    , m_scrollArea(new QScrollArea(m_window))
    , m_client(new QWidget)
{
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->viewport()->setBackgroundRole(QPalette::Window);
    m_scrollArea->setWidget(m_client);
    SetParentFont(false);
    SetColor(Graphics::clBtnFace);
    // Qt tells only the application of a new palette, not the widgets whose palettes are set.
    QCoreApplication::instance()->installEventFilter(this);
}

QString TForm::Caption() const { return m_window->windowTitle(); }
void TForm::SetCaption(const QString& caption)
{
    m_window->setWindowTitle(caption);
    emit TextChanged();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    m_outer = QRect(left, top, width, height);
    m_window->move(left, top);
    const QSize frame = m_window->frameGeometry().size() - m_window->size();
    m_fittedClient = QSize(std::max(1, width - frame.width()), std::max(1, height - frame.height()));
    m_window->resize(m_fittedClient);
}

QAccessibleInterface* TForm::AccessibleWindow(const QString&, QObject* object)
{
    if (auto* window = dynamic_cast<FormWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

QRect TForm::BoundsRect() const { return m_window->frameGeometry(); }

QPoint TForm::PlaceInside(const QRect& outer, const QRect& available)
{
    // std::max last, so that a window larger than the area keeps its top-left corner on it.
    const int x = std::max(available.left(), std::min(outer.left(), available.right() + 1 - outer.width()));
    const int y = std::max(available.top(), std::min(outer.top(), available.bottom() + 1 - outer.height()));
    return {x, y};
}

// Qt sizes a top-level window by its client area, and the frame is known only
// once the window manager has framed it. That happens once; resizing again on
// a later frame change (a maximised window loses its border) would undo the
// manager's states.
void TForm::FitOuterSizeOnce()
{
    if (m_outerSettled || m_outer.isEmpty())
        return;
    if (m_window->size() != m_fittedClient || m_window->windowState() != Qt::WindowNoState) {
        m_outerSettled = true; // someone else has sized it already
        return;
    }
    QSize frame = m_window->frameGeometry().size() - m_window->size();
    if (frame.isNull()) {
        if (!FramedByTheCompositor())
            return;
        if (!desktop::ServerFrameAnswered()) {
            if (!m_waitingForServerFrame) {
                m_waitingForServerFrame = true;
                desktop::WhenServerFrameAnswered(this, [this] { FitOuterSizeOnce(); });
            }
            return;
        }
        // Where the compositor does not tell, the client area is the one Qt's
        // own frame leaves, so it is the same whoever draws the frame.
        frame = desktop::ServerFrame().value_or(QtWaylandFrame);
    }
    m_outerSettled = true;
    m_fittedClient
        = QSize(std::max(1, m_outer.width() - frame.width()), std::max(1, m_outer.height() - frame.height()));
    m_window->resize(m_fittedClient);
    // A resize leaves the window placed by its client area (static gravity).
    // When the window is withdrawn, a manager puts it back where that says;
    // openbox, catching up late after a quick exit, may do that to the next
    // copy's window, which has the same X id, and frame it there, off by the
    // frame. Placed by its frame again, the window is put back where it opened.
    // That is where Show() put it: the client's place Qt knows may not yet
    // have caught up with the framing, and the frame's place reckoned from it
    // would be off by the frame.
    if (QWindow* handle = m_window->windowHandle(); handle && m_placedAt)
        handle->setFramePosition(*m_placedAt);
}

// On Wayland Qt draws the frame itself unless the compositor offers to, which
// it tells with the first configure, before the window is first exposed.
bool TForm::FramedByTheCompositor() const
{
    const QWindow* handle = m_window->windowHandle();
    return QGuiApplication::platformName().startsWith(u"wayland") && handle && handle->isExposed()
        && !(handle->flags() & Qt::FramelessWindowHint)
        && !qEnvironmentVariableIntValue("QT_WAYLAND_DISABLE_WINDOWDECORATION");
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        ReapplyPalettes();
    // Other events, a child added, come while the form's members are still being built.
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::WindowStateChange: FitOuterSizeOnce(); break;
        default: break;
        }
    } else if (event->type() == QEvent::Expose && watched->isWindowType()) {
        FitOuterSizeOnce();
    }
    return TControl::eventFilter(watched, event);
}

QWidget* TForm::ClientWidget() const { return m_client; }

void TForm::UpdateClientExtent()
{
    // The controls keep their places: a larger window shows more face, a
    // smaller one scrolls.
    QRect extent;
    for (const TControl* control : Controls())
        extent |= control->Widget()->geometry();
    m_client->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

void TForm::Loaded()
{
    TControl::Loaded();
    SetStatusControls(m_statusControls);
    UpdateClientExtent();
}

const TForm* TForm::OfWindow(const QWidget* window)
{
    const auto* formWindow = dynamic_cast<const FormWindow*>(window);
    return formWindow ? formWindow->Form() : nullptr;
}

QList<TControl*> TForm::StatusSources() const
{
    QList<TControl*> found;
    for (TControl* control : FindOnForm(m_statusControls)) {
        if (control)
            found.append(control);
    }
    return found;
}

void TForm::SetStatusControls(const QStringList& names)
{
    for (const TControl* control : StatusSources())
        disconnect(control, &TControl::TextChanged, this, &TForm::UpdateDescription);
    m_statusControls = names;
    if (IsLoading())
        return; // connected once every control is there
    for (const TControl* control : StatusSources())
        connect(control, &TControl::TextChanged, this, &TForm::UpdateDescription, Qt::UniqueConnection);
    UpdateDescription();
}

QStringList TForm::StatusTexts() const
{
    QStringList texts;
    for (const TControl* control : StatusSources()) {
        if (!control->Text().isEmpty())
            texts.append(control->Text());
    }
    return texts;
}

QString TForm::Description() const { return Sentences(StatusTexts() << TControl::Description()); }

std::optional<TControl::LoadProblem> TForm::CheckLoaded() const
{
    const QList<QPointer<TControl>> sources = FindOnForm(m_statusControls);
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (!sources[i]) {
            return LoadProblem{
                "StatusControls", QStringLiteral("StatusControls names no control '%1'").arg(m_statusControls[i])};
        }
    }
    return TControl::CheckLoaded();
}

void TForm::Show()
{
    for (const TControl* control : ControlsInTabOrder()) {
        if (QWidget* focus = control->InitialFocus(); focus && control->Enabled()) {
            focus->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    // A Wayland client cannot place its window.
    if (!m_window->isVisible() && !m_outer.isEmpty() && !QGuiApplication::platformName().startsWith(u"wayland")) {
        const QScreen* screen = QGuiApplication::screenAt(m_outer.center());
        if (!screen)
            screen = m_window->screen();
        if (screen) {
            m_placedAt = PlaceInside(m_outer, screen->availableGeometry());
            m_window->move(*m_placedAt);
        }
    }
    m_window->show();
    if (QWindow* handle = m_window->windowHandle())
        handle->installEventFilter(this);
}
