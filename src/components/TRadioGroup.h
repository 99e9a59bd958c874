#pragma once

#include "TControl.h"
#include "TStrings.h"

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
public:
    explicit TRadioGroup(TObject* owner = nullptr);

    TNativeRadioGroup& Native() const { return NativeAs<TNativeRadioGroup>(); }

    const String& Caption() const { return m_caption; }
    void SetCaption(const String& caption);
    TStrings* Items() { return &m_items; }
    // -1 while nothing is chosen.
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);

    void SetBounds(int left, int top, int width, int height) override;
    std::vector<int> TabParts() const override;
    bool IsTabStop(int part) const override { return part == TabItem(); }
    std::optional<int> InitialFocus() const override;
    void Loaded() override;
    std::optional<LoadProblem> CheckLoaded() const override;
    String Text() const override { return m_caption; }

    // Where each item is, inside the row.
    std::vector<TRect> ItemBounds() const;

    TNotifyEvent OnClick;

    // The user has chosen item `index`, by whatever means.
    void ItemChosen(int index);
    // The arrows move through the items with wrap-around: the item reached
    // is chosen and focused.
    bool ArrowKey(int index, int step) override;
    bool TakesBareAccelerators() const override { return true; }

    static const TClassInfo ClassInfo;
    const TClassInfo& ClassType() const override { return ClassInfo; }

protected:
    String Description() const override;
    // Each item carries the row's description: a screen reader reads the
    // item it is on, not the row around it.
    void DescriptionShown(const String& description) override;
    void FontChanged() override { ArrangeItems(); }

private:
    void RebuildItems();
    void ArrangeItems();
    int TabItem() const { return m_itemIndex < 0 ? 0 : m_itemIndex; }
    void ShowItemIndex();

    String m_caption;
    TStrings m_items;
    int m_itemCount = 0;
    int m_itemIndex = -1;
    int m_columns = 1;
};
