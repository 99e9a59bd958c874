#pragma once

#include "TControl.h"
#include "TStrings.h"

#include <QButtonGroup>

class QGroupBox;
class QRadioButton;

// A framed row (or grid) of mutually exclusive items, one per line of Items.
//
// OnClick reports a change of choice, whoever made it: the mouse, the
// keyboard, assistive technology or the program setting ItemIndex. It is not
// raised when the chosen item is chosen again, nor when ItemIndex becomes -1.
//
// Tab reaches the chosen item, or the first item while nothing is chosen;
// the arrow keys move through the items with wrap-around and choose as they go.
//
// The controls in DescribedBy head the items as a scale: the first heads the
// first item, the last the last item, any between them spread evenly. The
// row and each of its items carry that scale as their description, since a
// screen reader reads the item it is on, not the row around it.
class TRadioGroup : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TStrings* Items READ Items)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)

public:
    explicit TRadioGroup(QObject* owner = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);
    TStrings* Items() { return &m_items; }
    // -1 while nothing is chosen.
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);

    QList<QWidget*> TabWidgets() const override;
    QWidget* InitialFocus() const override;
    void Loaded() override;
    std::optional<LoadProblem> CheckLoaded() const override;

    // The item widgets, for looking at them; choose through ItemIndex.
    const QList<QRadioButton*>& Buttons() const { return m_buttons; }

signals:
    void OnClick(QObject* Sender);

protected:
    QString Description() const override;
    void ShowDescription(const QString& description) override;
    void FontChanged() override { ArrangeButtons(); }
    void Resized() override { ArrangeButtons(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RebuildButtons();
    void ArrangeButtons();
    void UpdateTabStops();
    void ShowItemIndex();
    void ButtonToggled(int id, bool checked);

    QGroupBox* m_box;
    QButtonGroup m_group;
    QList<QRadioButton*> m_buttons;
    TStrings m_items;
    int m_itemIndex = -1;
    int m_columns = 1;
};
