#include "TRadioGroup.h"

#include "desktop/Desktop.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>

namespace {

// The items' area inside the frame, in pixels, as the group's classic layout
// has it, for which the descriptions' sizes were made: clear of the frame's
// bevel on both sides with room for the indicator's margin on the left, below
// the caption's text line, above the bottom edge.
constexpr int ItemsLeft = 8;
constexpr int ItemsRight = 2;
constexpr int BelowCaptionLine = 1;
constexpr int AboveBottomEdge = 4;

// An item answers a click anywhere in its cell, not only on its indicator and
// text. A click that lands while a modal box is up chooses nothing.
class GroupButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void nextCheckState() override
    {
        if (!desktop::BlockedByModalBox(this))
            QRadioButton::nextCheckState();
    }
};

} // namespace

TRadioGroup::TRadioGroup(QObject* owner)
    : TControl(new QGroupBox, owner)
    , m_box(static_cast<QGroupBox*>(Widget()))
{
    m_group.setExclusive(true);
    connect(&m_group, &QButtonGroup::idToggled, this, &TRadioGroup::ButtonToggled);
    connect(&m_items, &TStrings::Changed, this, &TRadioGroup::RebuildButtons);
}

QString TRadioGroup::Caption() const { return m_box->title(); }
void TRadioGroup::SetCaption(const QString& caption) { m_box->setTitle(caption); }

void TRadioGroup::SetItemIndex(int index)
{
    if (IsLoading()) {
        m_itemIndex = index; // shown, and checked against Items, once loading ends
        return;
    }
    index = std::clamp(index, -1, int(m_buttons.size()) - 1);
    if (index == m_itemIndex)
        return;
    if (index < 0) {
        m_itemIndex = -1;
        ShowItemIndex();
        return;
    }
    // The toggle reports the change, exactly as a user's choice does.
    m_buttons[index]->setChecked(true);
}

void TRadioGroup::ButtonToggled(int id, bool checked)
{
    if (!checked || id == m_itemIndex)
        return;
    m_itemIndex = id;
    UpdateTabStops();
    if (!IsLoading())
        emit OnClick(this);
}

void TRadioGroup::ShowItemIndex()
{
    // An exclusive group cannot uncheck its last button.
    const QSignalBlocker blocker(m_group);
    m_group.setExclusive(false);
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == m_itemIndex);
    m_group.setExclusive(true);
    UpdateTabStops();
}

void TRadioGroup::SetColumns(int columns)
{
    m_columns = std::clamp(columns, 1, 16);
    ArrangeButtons();
}

void TRadioGroup::RebuildButtons()
{
    const QStringList texts = m_items.Strings();
    while (m_buttons.size() > texts.size())
        delete m_buttons.takeLast();
    while (m_buttons.size() < texts.size()) {
        auto* button = new GroupButton(m_box);
        button->installEventFilter(this);
        m_group.addButton(button, int(m_buttons.size()));
        m_buttons.append(button);
        button->show();
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        m_buttons[i]->setText(texts[i]);
    if (m_itemIndex >= m_buttons.size() && !IsLoading())
        m_itemIndex = -1;
    ShowItemIndex();
    ArrangeButtons();
    UpdateDescription();
}

void TRadioGroup::ArrangeButtons()
{
    if (m_buttons.isEmpty())
        return;
    // Items share the area below one text line of the frame, column by column.
    // In the window's font that line is the one the layout was made with, so
    // a substitute font with other metrics keeps the items where they were.
    const int designHeight = ParentFont() ? DesignTextHeight() : 0;
    const int textHeight = designHeight > 0 ? designHeight : QFontMetrics(m_box->font()).height();
    const int count = int(m_buttons.size());
    const int columns = std::min(m_columns, count);
    const int perColumn = (count + columns - 1) / columns;
    const int width = (Width() - ItemsLeft - ItemsRight) / columns;
    const int area = Height() - textHeight - BelowCaptionLine - AboveBottomEdge;
    const int height = area / perColumn;
    const int top = textHeight + BelowCaptionLine + (area % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        m_buttons[i]->setGeometry(ItemsLeft + (i / perColumn) * width, top + (i % perColumn) * height, width, height);
}

void TRadioGroup::UpdateTabStops()
{
    const qsizetype current = std::max(m_itemIndex, 0);
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setFocusPolicy(i == current ? Qt::StrongFocus : Qt::ClickFocus);
}

QString TRadioGroup::Description() const
{
    const QList<TControl*> headings = Describers();
    const qsizetype last = m_buttons.size() - 1;
    QStringList parts;
    for (qsizetype i = 0; i < headings.size() && last >= 0; ++i) {
        const qsizetype item
            = headings.size() == 1 ? 0 : (i * last + (headings.size() - 1) / 2) / (headings.size() - 1);
        if (const QString text = headings[i]->Text(); !text.isEmpty())
            parts.append(m_buttons[item]->text() + QStringLiteral(" — ") + text);
    }
    return parts.join(QStringLiteral(", "));
}

void TRadioGroup::ShowDescription(const QString& description)
{
    TControl::ShowDescription(description);
    for (QRadioButton* button : std::as_const(m_buttons))
        button->setAccessibleDescription(description);
}

QList<QWidget*> TRadioGroup::TabWidgets() const { return {m_buttons.cbegin(), m_buttons.cend()}; }

QWidget* TRadioGroup::InitialFocus() const { return m_itemIndex >= 0 ? m_buttons[m_itemIndex] : nullptr; }

void TRadioGroup::Loaded()
{
    TControl::Loaded();
    if (m_itemIndex < -1 || m_itemIndex >= m_buttons.size())
        m_itemIndex = -1; // CheckLoaded reports it
    ShowItemIndex();
    ArrangeButtons();
}

std::optional<TControl::LoadProblem> TRadioGroup::CheckLoaded() const
{
    if (m_itemIndex < -1 || m_itemIndex >= m_buttons.size())
        return LoadProblem{"ItemIndex",
            QStringLiteral("ItemIndex %1 is out of range: the group has %2 items, so -1 to %3")
                .arg(m_itemIndex)
                .arg(m_buttons.size())
                .arg(m_buttons.size() - 1)};
    return TControl::CheckLoaded();
}

bool TRadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto index = m_buttons.indexOf(qobject_cast<QRadioButton*>(watched));
        const int key = static_cast<QKeyEvent*>(event)->key();
        int step = 0;
        if (key == Qt::Key_Right || key == Qt::Key_Down)
            step = 1;
        else if (key == Qt::Key_Left || key == Qt::Key_Up)
            step = -1;
        if (index >= 0 && step != 0) {
            const qsizetype count = m_buttons.size();
            const int next = int((index + step + count) % count);
            SetItemIndex(next);
            m_buttons[next]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return TControl::eventFilter(watched, event);
}
