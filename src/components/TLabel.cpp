/*
 * Keeps a label's size in step with its text. Each change to caption, wrapping, bounds or font
 * ends in AdjustSize(), which measures the text through the native label and enlarges the bounds
 * where needed.
 */
#include "TLabel.h"

#include <algorithm>

namespace {

constexpr TPropertyInfo Properties[] = {
    Text<&TLabel::SetCaption>("Caption"),
    Boolean<&TLabel::SetWordWrap>("WordWrap"),
    Boolean<&TLabel::SetAutoSize>("AutoSize"),
    Reference<&TLabel::SetFocusControl>("FocusControl", TControl::ClassInfo),
};

} // namespace

const TClassInfo TLabel::ClassInfo{
    "TLabel", &TControl::ClassInfo, Properties, [](TObject* owner) -> TObject* { return new TLabel(owner); }};

TLabel::TLabel(TObject* owner)
    : TControl(owner)
{
    Attach(WidgetSet().CreateLabel(*this));
}

void TLabel::SetCaption(const String& caption)
{
    m_caption = caption;
    // The native label needs the new text before AdjustSize(), which has it do the measuring.
    Native().SetText(caption);
    AdjustSize();
    TextChanged();
}

void TLabel::SetWordWrap(bool wordWrap)
{
    m_wordWrap = wordWrap;
    Native().SetWordWrap(wordWrap);
    AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    AdjustSize();
}

void TLabel::SetFocusControl(TControl* control)
{
    m_focusControl = control;
    Native().SetFocusControl(control ? &control->Native() : nullptr);
}

void TLabel::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
    AdjustSize();
}

void TLabel::AdjustSize()
{
    // Sizes settle once the font is known; growing during loading would
    // fix the size to an intermediate font.
    if (!m_autoSize || IsLoading())
        return;
    const TRect bounds = BoundsRect();
    const TSize needed = Native().TextExtent(m_wordWrap, bounds.width);
    // Sizes only grow: a 100 by 13 label needing 26 in height becomes 100 by 26 when wrapped, and
    // an unwrapped one needing 140 in width becomes 140 by 13. A shorter caption later does not
    // shrink it.
    const TSize size = m_wordWrap ? TSize{bounds.width, std::max(bounds.height, needed.height)}
                                  : TSize{std::max(bounds.width, needed.width), std::max(bounds.height, needed.height)};
    // The base version is called by name because this class's SetBounds() would come back here.
    if (size.width != bounds.width || size.height != bounds.height)
        TControl::SetBounds(bounds.left, bounds.top, size.width, size.height);
}
