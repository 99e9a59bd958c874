#pragma once

#include "Graphics.h"
#include "TFont.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The base of every visual component: a Qt widget driven through the
// properties that a form description sets by name. A control is a QObject
// of its owner (the form), while its widget lives inside its parent's client
// area; ownership and placement are separate, as in the form's object tree.
class TControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(Graphics::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QStringList DescribedBy READ DescribedBy WRITE SetDescribedBy)

public:
    ~TControl() override;

    QWidget* Widget() const;

    TControl* Parent() const { return m_parent; }
    void SetParent(TControl* parent);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    virtual void SetBounds(int left, int top, int width, int height);
    // The place and size that Left, Top, Width and Height report.
    virtual QRect BoundsRect() const;

    bool Enabled() const;
    // A control that is disabled while it holds its window's focus (also the
    // focus an inactive window will give back) passes it to the next tab stop.
    void SetEnabled(bool enabled);

    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int tabOrder);

    TFont* Font();
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool parentFont);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);

    // The names of the form's controls whose texts describe this one to
    // assistive technology, as the window shows them.
    QStringList DescribedBy() const { return m_describedBy; }
    void SetDescribedBy(const QStringList& names);
    // Finds the controls DescribedBy names through `find`: a reader passes
    // its table of the names it has read, so that a form of many controls is
    // not walked once per name. Names not found this way before Loaded() are
    // looked up on the form then.
    using ControlLookup = std::function<TControl*(const QString& name)>;
    void ResolveDescribers(const ControlLookup& find);
    // The text a control shows, its Caption; empty for one without.
    QString Text() const;

    // While loading, properties may arrive in any order; Loaded() runs once
    // all of them are set, before the window is shown.
    bool IsLoading() const { return m_loading; }
    void BeginLoading() { m_loading = true; }
    virtual void Loaded();

    // A problem among several properties, found once all are set: the
    // property to blame and what is wrong with it.
    struct LoadProblem {
        QByteArray property;
        QString message;
    };
    virtual std::optional<LoadProblem> CheckLoaded() const;

    // The widgets Tab can reach inside this control, in order.
    virtual QList<QWidget*> TabWidgets() const { return {}; }
    // The widget that takes the focus when the window opens on this
    // control, or none if the control is no tab stop now.
    virtual QWidget* InitialFocus() const { return nullptr; }

    // The line height of the window font the layout was made with, which a
    // control drawn in that font lays itself out by; 0 when unknown.
    virtual int DesignTextHeight() const { return m_parent ? m_parent->DesignTextHeight() : 0; }

    // Whether a description may place other controls on this one.
    virtual bool AcceptsControls() const { return false; }
    const QList<TControl*>& Controls() const { return m_controls; }
    QList<TControl*> ControlsInTabOrder() const;

signals:
    // The text the control shows has changed.
    void TextChanged();

protected:
    TControl(QWidget* widget, QObject* owner);

    // The controls DescribedBy names, in that order.
    QList<TControl*> Describers() const;
    // What assistive technology reads as the control's description.
    virtual QString Description() const;
    // Hands Description() on; runs whenever a text it uses changes.
    void UpdateDescription();
    // Where assistive technology finds the description: the widget.
    virtual void ShowDescription(const QString& description);
    // Texts read one after another, each ending as a sentence does.
    static QString Sentences(const QStringList& texts);

    // Where the widgets of child controls go.
    virtual QWidget* ClientWidget() const { return m_widget; }
    // Called when the font in effect (own or inherited) has changed.
    virtual void FontChanged() { }
    // Called when the widget's size has changed.
    virtual void Resized() { }
    // Called when a child control has moved or changed size.
    virtual void ChildBoundsChanged() { }

    void NotifyBoundsChanged();
    // The form's controls of these names, in that order; null where none has the name.
    QList<QPointer<TControl>> FindOnForm(const QStringList& names) const;
    // Resolves the colours again, here and on every control on this one, as
    // the application's palette now gives them.
    void ReapplyPalettes();
    // Chains the children's tab widgets in TabOrder.
    void ArrangeTabOrder();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyFont();
    void PassFocusOn();
    void ApplyPalette();
    TControl* FindOnForm(const QString& name) const;
    void ConnectDescribers();
    // The colour the control's text stands on: its own face or the nearest one behind it.
    QColor FaceColor() const;

    QPointer<QWidget> m_widget;
    TControl* m_parent = nullptr;
    QList<TControl*> m_controls;
    TFont m_font;
    bool m_parentFont = true;
    TColor m_color = Graphics::clBtnFace;
    bool m_parentColor = true;
    int m_tabOrder = -1;
    QStringList m_describedBy;
    // One for each name of m_describedBy, null where none is found; fewer
    // while the names are yet to be looked up.
    QList<QPointer<TControl>> m_describers;
    bool m_loading = false;
};
