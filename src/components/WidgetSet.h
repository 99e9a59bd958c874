#pragma once

#include "Graphics.h"
#include "TObject.h"

#include <memory>
#include <optional>
#include <vector>

class TButton;
class TControl;
class TFont;
class TForm;
class TLabel;
class TPanel;
class TRadioGroup;

struct TPoint {
    int x = 0, y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int width = 0, height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    int left = 0, top = 0, width = 0, height = 0;
    int Right() const { return left + width; } // one past the last column
    int Bottom() const { return top + height; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// The native side of one control: it makes the toolkit's control, sets its
// state as the component asks, and turns the toolkit's events into calls on
// the component. The rules live in the components; a widget set holds none.
class TNativeControl {
public:
    virtual ~TNativeControl() = default;

    // Into the client area of `parent` and shown; null takes it out.
    virtual void SetParent(TNativeControl* parent) = 0;
    virtual void SetBounds(const TRect& bounds) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Null: the parent's font, whatever it becomes.
    virtual void SetFont(const TFont* font) = 0;
    // Null: the parent's text colour, respectively its face.
    virtual void SetColors(const TRgb* text, const TRgb* face) = 0;
    // What assistive technology reads as the control's description.
    virtual void SetDescription(const String& description) = 0;
    // A line of text in the font in effect.
    virtual int LineHeight() const = 0;
    // The part holding its window's keyboard focus (also the focus an
    // inactive window will give back): 0 for the control, an item's index
    // for a control of items; -1 if none.
    virtual int FocusedPart() const = 0;
    virtual void Focus(int part) = 0;
};

// A key pressed in a form, as the form's keyboard rules take it.
struct TKeyPress {
    enum Key { Character, Left, Right, Up, Down, Enter };
    Key key = Character;
    // The character typed, for Character.
    char32_t character = 0;
    bool alt = false;
    // Sent again while the key is held down.
    bool repeat = false;
};

// A stop on the form's Tab chain.
struct TTabStop {
    TNativeControl* control;
    int part;
};

class TNativeForm : public TNativeControl {
public:
    virtual void SetCaption(const String& caption) = 0;
    // The pixels per inch the form is laid out at: every place, size and
    // font height it gives is in those pixels.
    virtual void SetPixelsPerInch(int) { }
    // The window's screen position and outer size.
    virtual void SetOuterBounds(const TRect& outer) = 0;
    virtual TRect OuterBounds() const = 0;
    // The screen area a window of this outer rectangle is to stay inside;
    // none where a window cannot place itself.
    virtual std::optional<TRect> WorkArea(const TRect& outer) const = 0;
    // The room its controls take: the client area scrolls when smaller.
    virtual void SetClientExtent(TSize extent) = 0;
    virtual void SetTabOrder(const std::vector<TTabStop>& stops) = 0;
    // With the frame at `position` where given and the focus on `focus`;
    // the window is shown at once.
    virtual void Show(std::optional<TPoint> position, std::optional<TTabStop> focus) = 0;
    virtual bool Visible() const = 0;
    virtual void Close() = 0;
    // The form is going: its controls next, then this.
    virtual void Releasing() { }
};

class TNativeLabel : public TNativeControl {
public:
    virtual void SetText(const String& text) = 0;
    virtual void SetWordWrap(bool wordWrap) = 0;
    // What the text needs: wrapped within `width`, or on one line.
    virtual TSize TextExtent(bool wordWrap, int width) const = 0;
    // The control the label names; null for none.
    virtual void SetFocusControl(TNativeControl* control) = 0;
};

class TNativePanel : public TNativeControl {
public:
    // Painted on the next pass of whichever event loop runs, a modal box's included.
    virtual void SetText(const String& text) = 0;
};

enum class TGlyph { None, Close };

class TNativeButton : public TNativeControl {
public:
    // '&' marks the accelerator letter, "&&" a plain '&'.
    virtual void SetText(const String& text) = 0;
    virtual void SetGlyph(TGlyph glyph) = 0;
    // Pressed as a user presses it, visibly.
    virtual void AnimateClick() = 0;
    // Pressed at once, as a key pressing the focused button does.
    virtual void Click() = 0;
};

class TNativeRadioGroup : public TNativeControl {
public:
    virtual void SetCaption(const String& caption) = 0;
    virtual void SetItems(const std::vector<String>& items) = 0;
    // Shows item `index` chosen, none for -1; reports nothing back.
    virtual void ShowChosen(int index) = 0;
    virtual void SetItemBounds(int index, const TRect& bounds) = 0;
    // What assistive technology reads as the item's description.
    virtual void SetItemDescription(int index, const String& description) = 0;
    // The one item Tab reaches.
    virtual void SetTabItem(int index) = 0;
};

// The modal box with one OK button, as ShowMessage wants it.
struct TMessage {
    String title;
    String text;
    // What it is heard with: the status of the window it stands over.
    String description;
    TForm* owner = nullptr;
};

// A platform's widgets. One exists while the application object does.
class TWidgetSet {
public:
    virtual ~TWidgetSet() = default;

    // The program file's name, without its folder.
    virtual String ProgramFileName() const = 0;
    virtual void SetApplicationTitle(const String& title) = 0;
    // The program's icon, for all its windows.
    virtual void LoadApplicationIcon() = 0;
    // The bytes of the program's resource or file of this name, at most
    // `limit` of them; none, with the reason in `error`, if it cannot be read.
    virtual std::optional<std::string> ReadResource(const String& name, std::size_t limit, String& error) const = 0;
    // Runs the message loop until the last window closes; its exit code.
    virtual int Run() = 0;

    // The desktop's colours as they are now. A form is told when they change
    // (TControl::ReapplyColors()).
    virtual TSystemColors SystemColors() const = 0;

    // Returns once the box is closed.
    virtual void ShowMessage(const TMessage& message) = 0;

    virtual std::unique_ptr<TNativeForm> CreateForm(TForm& form) = 0;
    virtual std::unique_ptr<TNativeLabel> CreateLabel(TLabel& label) = 0;
    virtual std::unique_ptr<TNativePanel> CreatePanel(TPanel& panel) = 0;
    virtual std::unique_ptr<TNativeButton> CreateButton(TButton& button) = 0;
    virtual std::unique_ptr<TNativeRadioGroup> CreateRadioGroup(TRadioGroup& group) = 0;
};

// Made by the widget set the program is linked with; started before anything else of it runs.
std::unique_ptr<TWidgetSet> CreateWidgetSet();

// The widget set of the running application.
TWidgetSet& WidgetSet();
