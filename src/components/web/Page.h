#pragma once

// What the page does for the widget set (Page.js): it makes and changes the
// page's elements and hands the user's input back as events. Elements are
// numbered by the page; texts go as UTF-8, colours as 0xRRGGBB, -1 for none.
extern "C" {

enum PageKind { PageForm, PageLabel, PagePanel, PageButton, PageRadioGroup };

enum PageEventType {
    PagePressed, // a button: clicked, by whatever means
    PageChosen, // a row: item `a` chosen
    PageKey, // a form: the character `a` (with Alt if `b`), or the arrow -1 to -4 (left, right, up, down)
    PageCloseBox, // a form: its close box
    PageColoursChanged, // the colour scheme or forced colours changed
    PageViewportChanged, // the viewport changed its size
    PageBoxClosed, // the box
};

struct PageEvent {
    int type;
    void* target; // what was given to PageMake, or null
    int a, b;
};

int PageMake(int kind, void* target);
void PageDestroy(int element);
void PageSetParent(int element, int parent);
void PageSetBounds(int element, int left, int top, int width, int height);
void PageSetEnabled(int element, int enabled);
void PageSetFont(int element, const char* family, int pixels, int style);
void PageInheritFont(int element);
void PageSetColors(int element, int text, int face);
void PageSetDescription(int element, const char* text);
int PageLineHeight(int element);
int PageFocusedPart(int element);
void PageFocus(int element, int part);
void PageSetText(int element, const char* text);
void PageSetWordWrap(int element, int wrap);
// size[0], size[1]: the width and height of the text.
void PageTextExtent(int element, int wrap, int width, int* size);
void PageSetLabelled(int label, int control);
void PageSetGlyph(int element, int glyph);
void PageAnimateClick(int element);
// The items' texts, each ending with a newline.
void PageSetItems(int element, const char* texts);
void PageShowChosen(int element, int index);
void PageSetItemBounds(int element, int index, int left, int top, int width, int height);
void PageSetItemDescription(int element, int index, const char* text);
void PageSetTabItem(int element, int index);

void PageSetOuterBounds(int form, int left, int top, int width, int height);
// rect: left, top, width, height.
void PageOuterBounds(int form, int* rect);
void PageWorkArea(int* rect);
void PageSetClientExtent(int form, int width, int height);
// Tab reaches the stops in the order of `order`, from 1; 0 takes it off the chain.
void PageSetTabStop(int element, int part, int order);
void PageShowForm(int form, int placed, int x, int y, int focus, int focusPart);
int PageVisible(int form);
void PageCloseForm(int form);

void PageSetTitle(const char* title);
void PageLoadIcon();
// Allocated with malloc: the caller frees it.
char* PageProgramFile();
// Allocated with malloc, `length` bytes; null, with the reason in `error`, if unreadable.
char* PageReadResource(const char* name, int limit, int* length, char** error);
// colors: the window, its text, a button's face, its text, a form's face,
// and 1 where forced colours are on.
void PageSystemColors(int* colors);

void PageShowBox(const char* title, const char* text, const char* description, int owner);
// Waits, giving the page its turn, until the user does something.
void PageNextEvent(PageEvent* event);
// The program has ended with `status`: the page says so.
void PageEnded(int status);
}
