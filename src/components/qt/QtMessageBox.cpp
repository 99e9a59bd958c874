#include "QtWidgetSet.h"
#include "QtWidgets.h"

#include "TForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace qt {

namespace {

constexpr Qt::WindowStates Enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;

// A box that stays up until it is answered: managers and Qt's own frame on
// Wayland offer to minimise and maximise it whatever it asks for, and a
// minimised box would leave its blocked owner with no way to go on.
class EndMessageBox : public QMessageBox {
public:
    explicit EndMessageBox(QWidget* owner)
        : QMessageBox(owner)
        , m_owner(owner)
    {
        if (m_owner)
            m_owner->installEventFilter(this);
        m_framePoll.setInterval(FramePollInterval);
        connect(&m_framePoll, &QTimer::timeout, this, [this] {
            CentreOnceFramed();
            if (m_centred || --m_framePolls <= 0)
                m_framePoll.stop();
        });
    }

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

    // Shows the box and returns once it has been answered. Not exec(): that
    // ends when the box is hidden, and bringing a box back on Wayland means
    // hiding it and showing it again.
    void Run()
    {
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        show();
        if (QWindow* handle = windowHandle()) {
            // Qt's own frame on Wayland asks for these states before it tells
            // the widget, and the answer to a maximise must find the box free
            // to take the size it is given.
            connect(handle, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
                if (state == Qt::WindowMinimized)
                    QTimer::singleShot(0, this, [this] { BringBack(true); });
                else if (state & Enlarged)
                    FreeTheSize();
            });
        }
        loop.exec(QEventLoop::DialogExec);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The box has its final size only now; the move lands before it is mapped.
        QMessageBox::showEvent(event);
        m_centred = false;
        Centre();
        // Some managers (kwin_x11) tell the frame's size only after the box
        // is up, and nothing tells the widget: look a few times.
        m_framePolls = FramePolls;
        m_framePoll.start();
    }

    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowActivate:
            if (event->type() == QEvent::WindowActivate)
                m_awaitingActivation = false;
            CentreOnceFramed();
            break;
        case QEvent::WindowStateChange:
            if (windowState() & Qt::WindowMinimized) {
                QTimer::singleShot(0, this, [this] { BringBack(true); });
            } else if (windowState() & Enlarged) {
                // Refused: the box would cover the verdict it is about.
                FreeTheSize();
                QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Enlarged); });
            }
            break;
        default: break;
        }
        // Fixed again only once it is back to its size: on Wayland the size
        // must be the configured one until the compositor has let it go.
        if ((event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange)
            && !m_fixedSize.isEmpty() && size() == m_fixedSize && windowHandle()
            && !(windowHandle()->windowStates() & Enlarged)) {
            setFixedSize(m_fixedSize);
            m_fixedSize = QSize();
            m_centred = false;
            Centre();
        }
        return handled;
    }

    // The owner, turned to while the box is up, hands over to the box: a
    // manager may have minimised both, a compositor may have hidden the box
    // without telling.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_owner && isVisible()) {
            if (event->type() == QEvent::WindowActivate && !m_awaitingActivation)
                QTimer::singleShot(0, this, [this] { BringBack(OnWayland()); });
            else if (event->type() == QEvent::WindowStateChange && (m_owner->windowState() & Qt::WindowMinimized))
                QTimer::singleShot(0, this, [this] { BringBack(true); });
        }
        return QMessageBox::eventFilter(watched, event);
    }

private:
    // The frame's margins once a manager has framed the box, none until
    // then; a frame that is still being built counts as none.
    QMargins FrameMargins() const
    {
        const QWindow* handle = windowHandle();
        const QMargins margins = handle ? handle->frameMargins() : QMargins();
        if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
            return {};
        return margins;
    }

    // Placed by its client area: a place given for the frame is taken for
    // the client's by a manager that reads the request before the hint that
    // says otherwise (kwin_x11, now and then).
    void Centre()
    {
        const QScreen* screen = m_owner ? m_owner->screen() : QGuiApplication::primaryScreen();
        const QMargins margins = FrameMargins();
        const QSize frame = size().grownBy(margins);
        m_centred = !margins.isNull();
        const QPoint client
            = screen->geometry().center() - QPoint(frame.width() / 2, frame.height() / 2)
            + QPoint(margins.left(), margins.top());
        if (QWindow* handle = windowHandle())
            handle->setPosition(client);
        else
            move(client);
    }

    void FreeTheSize()
    {
        if (m_fixedSize.isEmpty())
            m_fixedSize = size();
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    // Back on the screen and active. A Wayland client cannot restore a
    // window it has minimised, nor learn that the compositor has: it can
    // only show it afresh. The owner then is active for a moment, which
    // must not set this off again.
    void BringBack(bool minimised)
    {
        if (!isVisible() || (isActiveWindow() && !minimised))
            return;
        if (m_owner && (m_owner->windowState() & Qt::WindowMinimized))
            m_owner->setWindowState(m_owner->windowState() & ~Qt::WindowMinimized);
        if (minimised && OnWayland()) {
            m_awaitingActivation = true;
            QTimer::singleShot(ActivationWait, this, [this] { m_awaitingActivation = false; });
            hide();
            show();
        } else if (windowState() & Qt::WindowMinimized) {
            setWindowState(windowState() & ~Qt::WindowMinimized);
        }
        raise();
        activateWindow();
    }

    // A manager's frame is known only once it has framed the box.
    void CentreOnceFramed()
    {
        if (!m_centred && isVisible() && !FrameMargins().isNull())
            Centre();
    }

    static bool OnWayland() { return QGuiApplication::platformName().startsWith(u"wayland"); }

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

    // How long a box shown afresh may take to become active.
    static constexpr int ActivationWait = 1000;
    // How often, and how many times, to look for the frame of a box just shown.
    static constexpr int FramePollInterval = 50;
    static constexpr int FramePolls = 100;

    QTimer m_framePoll;
    int m_framePolls = 0;
    QPointer<QWidget> m_owner;
    bool m_centred = false;
    bool m_awaitingActivation = false;
    QSize m_fixedSize;
};

} // namespace

void WidgetSet::ShowMessage(const TMessage& message)
{
    QWidget* owner = message.owner ? WidgetOf(*message.owner) : QApplication::activeWindow();
    EndMessageBox box(owner);
    box.setWindowTitle(message.title.empty() ? QCoreApplication::applicationName() : ToQString(message.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(message.text));
    box.FitTitle();
    // Assistive technology names the box by its title and reads its text;
    // the status of the window it stands over is said with it.
    if (!message.description.empty())
        box.setAccessibleDescription(ToQString(message.description));
    box.setIcon(QMessageBox::NoIcon);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setIcon(QIcon()); // a plain box: no glyph on its button either
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    // A close button only: nothing to minimise, maximise or resize in a box of
    // fixed size. After the modality, which sets the box's flags afresh.
    box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.Run();
    // Give the keyboard back to the window the box stood over, also where no window manager does.
    if (owner)
        owner->activateWindow();
}

} // namespace qt
