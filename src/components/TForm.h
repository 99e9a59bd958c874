#pragma once

#include "TControl.h"

class FormWindow;
class QAccessibleInterface;
class QScrollArea;

// A top-level window. Its controls sit at fixed places in a client area
// that scrolls when the window is made smaller than they need; Left, Top,
// Width and Height are the window's screen position and outer size. The
// outer size holds once, when the window first shows with its frame; from
// then on size, place and state are the user's and the window manager's.
// A Wayland compositor that draws the frame does not say how large it is:
// there the client area is the one Qt's own frame would leave.
// Assistive technology reads the window's status with its description.
class TForm : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)
    Q_PROPERTY(QStringList StatusControls READ StatusControls WRITE SetStatusControls)

public:
    explicit TForm(QObject* owner = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);
    // The density the layout was made for; Qt scales logical pixels to the screen.
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void SetPixelsPerInch(int pixelsPerInch) { m_pixelsPerInch = pixelsPerInch; }
    // The window font's line height when the layout was made.
    int TextHeight() const { return m_textHeight; }
    void SetTextHeight(int textHeight) { m_textHeight = textHeight; }

    void SetBounds(int left, int top, int width, int height) override;
    QRect BoundsRect() const override;
    bool AcceptsControls() const override { return true; }
    int DesignTextHeight() const override { return m_textHeight; }
    void Loaded() override;
    std::optional<LoadProblem> CheckLoaded() const override;

    // The names of the controls whose texts are the window's status (what
    // the run has come to), which assistive technology hears with the window
    // and with a box standing over it.
    QStringList StatusControls() const { return m_statusControls; }
    void SetStatusControls(const QStringList& names);
    // The texts they show now, in that order; empty ones are left out.
    QStringList StatusTexts() const;
    // The form whose window this is, if any.
    static const TForm* OfWindow(const QWidget* window);

    // Shows the window with the focus on its first tab stop, moved onto the
    // screen if its place would leave part of it off.
    void Show();

    // Where a window of the given outer rectangle goes so that as much of it
    // as fits lies inside the available area, its top-left corner first.
    static QPoint PlaceInside(const QRect& outer, const QRect& available);

    // Assistive technology sees a form's window as a frame named by its
    // title, as it sees other programs' main windows; Qt gives a plain
    // top-level widget no such role. An accessibility factory.
    static QAccessibleInterface* AccessibleWindow(const QString& className, QObject* object);

protected:
    QWidget* ClientWidget() const override;
    // The status, then what DescribedBy names.
    QString Description() const override;
    // While loading, the extent is settled once at the end: every label
    // growing to its text would otherwise walk every control.
    void ChildBoundsChanged() override
    {
        if (!IsLoading())
            UpdateClientExtent();
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateClientExtent();
    void FitOuterSizeOnce();
    bool FramedByTheCompositor() const;
    QList<TControl*> StatusSources() const;

    FormWindow* m_window;
    QScrollArea* m_scrollArea;
    QWidget* m_client;
    QRect m_outer;
    // Where Show() put the frame, on a platform where a window can place itself.
    std::optional<QPoint> m_placedAt;
    QSize m_fittedClient;
    bool m_outerSettled = false;
    bool m_waitingForServerFrame = false;
    int m_pixelsPerInch = 96;
    int m_textHeight = 13;
    QStringList m_statusControls;
};
