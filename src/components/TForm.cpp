#include "TForm.h"

#include "FormLoader.h"
#include "TPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScrollArea>

// The top-level widget of a form: a main window, so that assistive
// technology sees a frame named by its title.
class FormWindow : public QMainWindow {
protected:
    // While a button or an item has the focus, its window's accelerator
    // letters work without Alt too.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->modifiers() == Qt::NoModifier && qobject_cast<QAbstractButton*>(focusWidget())
            && PressMnemonic(event)) {
            return;
        }
        QMainWindow::keyPressEvent(event);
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
};

TForm::TForm(QObject* owner)
    : TControl(new FormWindow, owner)
    , m_window(static_cast<FormWindow*>(Widget()))
    , m_scrollArea(new QScrollArea(m_window))
    , m_client(new QWidget)
{
    m_window->setCentralWidget(m_scrollArea);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->viewport()->setBackgroundRole(QPalette::Window);
    m_scrollArea->setWidget(m_client);
    SetParentFont(false);
    SetColor(Graphics::clBtnFace);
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
    m_fittedFrame = m_window->frameGeometry().size() - m_window->size();
    m_window->resize(std::max(1, width - m_fittedFrame.width()), std::max(1, height - m_fittedFrame.height()));
}

QRect TForm::BoundsRect() const { return m_window->frameGeometry(); }

// Qt places a top-level window by its frame but sizes it by its client area,
// and the frame is known only once the window is on the screen.
void TForm::FitOuterSize()
{
    const QSize frame = m_window->frameGeometry().size() - m_window->size();
    if (frame == m_fittedFrame || m_outer.isEmpty())
        return;
    m_fittedFrame = frame;
    m_window->resize(std::max(1, m_outer.width() - frame.width()), std::max(1, m_outer.height() - frame.height()));
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Move))
        FitOuterSize();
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
    for (const TControl* control : Controls()) {
        if (qobject_cast<const TPanel*>(control))
            connect(control, &TControl::TextChanged, this, &TForm::UpdateDescription, Qt::UniqueConnection);
    }
    UpdateDescription();
    UpdateClientExtent();
}

QStringList TForm::StatusTexts() const
{
    QStringList texts;
    for (const TControl* control : Controls()) {
        if (qobject_cast<const TPanel*>(control) && !control->Text().isEmpty())
            texts.append(control->Text());
    }
    return texts;
}

QString TForm::Description() const { return Sentences(StatusTexts() << TControl::Description()); }

std::optional<TControl::LoadProblem> TForm::CheckLoaded() const
{
    if (m_pixelsPerInch <= 0)
        return LoadProblem{"PixelsPerInch", QStringLiteral("PixelsPerInch must be positive")};
    if (m_textHeight <= 0)
        return LoadProblem{"TextHeight", QStringLiteral("TextHeight must be positive")};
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
    m_window->show();
}

void TForm::Close() { m_window->close(); }

void TForm::LoadDescription(const QString& resourcePath, const QString& displayName)
{
    form::LoadForm(*this, resourcePath, displayName);
}
