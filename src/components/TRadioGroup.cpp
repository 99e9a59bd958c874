#include "TRadioGroup.h"

#include "TApplication.h"

#include <algorithm>

namespace {

constexpr TPropertyInfo Properties[] = {
    Text<&TRadioGroup::SetCaption>("Caption"),
    Parts<&TRadioGroup::Items>("Items"),
    Integer<&TRadioGroup::SetItemIndex>("ItemIndex"),
    Integer<&TRadioGroup::SetColumns>("Columns"),
    Event<&TRadioGroup::OnClick>("OnClick"),
};

// The items' area inside the frame, in pixels, as the group's classic layout
// has it, for which the descriptions' sizes were made: clear of the frame's
// bevel on both sides with room for the indicator's margin on the left, below
// the caption's text line, above the bottom edge.
constexpr int ItemsLeft = 8;
constexpr int ItemsRight = 2;
constexpr int BelowCaptionLine = 1;
constexpr int AboveBottomEdge = 4;

} // namespace

const TClassInfo TRadioGroup::ClassInfo{"TRadioGroup", &TControl::ClassInfo, Properties,
    [](TObject* owner) -> TObject* { return new TRadioGroup(owner); }};

TRadioGroup::TRadioGroup(TObject* owner)
    : TControl(owner)
{
    Attach(WidgetSet().CreateRadioGroup(*this));
    m_items.OnChange = [this] { RebuildItems(); };
}

void TRadioGroup::SetCaption(const String& caption)
{
    m_caption = caption;
    Native().SetCaption(caption);
    TextChanged();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (IsLoading()) {
        m_itemIndex = index; // shown, and checked against Items, once loading ends
        return;
    }
    index = std::clamp(index, -1, m_itemCount - 1);
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    ShowItemIndex();
    // A program's choice is reported exactly as a user's is; clearing is not.
    if (index >= 0 && OnClick)
        OnClick(this);
}

void TRadioGroup::ItemChosen(int index)
{
    if (index < 0 || index >= m_itemCount || index == m_itemIndex)
        return;
    if (!Enabled() || TApplication::InputBlocked()) {
        ShowItemIndex(); // the toolkit may already show the item chosen
        return;
    }
    m_itemIndex = index;
    ShowItemIndex();
    if (!IsLoading() && OnClick)
        OnClick(this);
}

bool TRadioGroup::ArrowKey(int index, int step)
{
    if (m_itemCount == 0 || index < 0 || index >= m_itemCount)
        return false;
    if (TApplication::InputBlocked())
        return true;
    const int next = (index + step + m_itemCount) % m_itemCount;
    SetItemIndex(next);
    Native().Focus(next);
    return true;
}

void TRadioGroup::ShowItemIndex()
{
    Native().ShowChosen(m_itemIndex);
    Native().SetTabItem(TabItem());
}

void TRadioGroup::SetColumns(int columns)
{
    m_columns = std::clamp(columns, 1, 16);
    ArrangeItems();
}

void TRadioGroup::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
    ArrangeItems();
}

void TRadioGroup::RebuildItems()
{
    const std::vector<String>& texts = m_items.Strings();
    m_itemCount = int(texts.size());
    Native().SetItems(texts);
    if (m_itemIndex >= m_itemCount && !IsLoading())
        m_itemIndex = -1;
    ShowItemIndex();
    ArrangeItems();
    UpdateDescription();
}

std::vector<TRect> TRadioGroup::ItemBounds() const
{
    std::vector<TRect> cells;
    if (m_itemCount == 0)
        return cells;
    // Items share the area below one text line of the frame, column by column.
    // In the window's font that line is the one the layout was made with, so
    // a substitute font with other metrics keeps the items where they were.
    const int designHeight = ParentFont() ? DesignTextHeight() : 0;
    const int textHeight = designHeight > 0 ? designHeight : Native().LineHeight();
    const int count = m_itemCount;
    const int columns = std::min(m_columns, count);
    const int perColumn = (count + columns - 1) / columns;
    const int width = (Width() - ItemsLeft - ItemsRight) / columns;
    const int area = Height() - textHeight - BelowCaptionLine - AboveBottomEdge;
    const int height = area / perColumn;
    const int top = textHeight + BelowCaptionLine + (area % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        cells.push_back({ItemsLeft + (i / perColumn) * width, top + (i % perColumn) * height, width, height});
    return cells;
}

void TRadioGroup::ArrangeItems()
{
    if (IsLoading())
        return;
    const std::vector<TRect> cells = ItemBounds();
    for (std::size_t i = 0; i < cells.size(); ++i)
        Native().SetItemBounds(int(i), cells[i]);
}

String TRadioGroup::Description() const
{
    const std::vector<TControl*> headings = Describers();
    const std::vector<String>& items = const_cast<TRadioGroup*>(this)->m_items.Strings();
    const std::ptrdiff_t last = std::ptrdiff_t(items.size()) - 1;
    const auto count = std::ptrdiff_t(headings.size());
    String description;
    for (std::ptrdiff_t i = 0; i < count && last >= 0; ++i) {
        const std::ptrdiff_t item = count == 1 ? 0 : (i * last + (count - 1) / 2) / (count - 1);
        const String text = headings[std::size_t(i)]->Text();
        if (text.empty())
            continue;
        if (!description.empty())
            description += ", ";
        description += items[std::size_t(item)] + " \u2014 " + text;
    }
    return description;
}

void TRadioGroup::DescriptionShown(const String& description)
{
    for (int i = 0; i < m_itemCount; ++i)
        Native().SetItemDescription(i, description);
}

std::vector<int> TRadioGroup::TabParts() const
{
    std::vector<int> parts(static_cast<std::size_t>(m_itemCount));
    for (int i = 0; i < m_itemCount; ++i)
        parts[std::size_t(i)] = i;
    return parts;
}

std::optional<int> TRadioGroup::InitialFocus() const
{
    return m_itemIndex >= 0 ? std::optional(m_itemIndex) : std::nullopt;
}

void TRadioGroup::Loaded()
{
    if (m_itemIndex < -1 || m_itemIndex >= m_itemCount)
        m_itemIndex = -1; // CheckLoaded reports it
    TControl::Loaded(); // lays the items out in the font now in effect
    ShowItemIndex();
}

std::optional<TControl::LoadProblem> TRadioGroup::CheckLoaded() const
{
    if (m_itemIndex < -1 || m_itemIndex >= m_itemCount)
        return LoadProblem{"ItemIndex",
            "ItemIndex " + std::to_string(m_itemIndex) + " is out of range: the group has "
                + std::to_string(m_itemCount) + " items, so -1 to " + std::to_string(m_itemCount - 1)};
    return TControl::CheckLoaded();
}
