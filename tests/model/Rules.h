#pragma once

#include <array>
#include <string>

// The rules of the test window as a user and assistive technology meet them,
// written down apart from the window: plain C++, no toolkit. A random test
// drives the real window and this model with the same actions and compares.
namespace model {

inline constexpr int rowCount = 4;
inline constexpr int itemCount = 5;

enum class Key { Tab, Backtab, Left, Right, Up, Down, Space, Enter, Escape, AltVe, Ve, OtherLetter };
enum class Control { Item, Exit, Repeat, BoxOk };
enum class Access { Press, Toggle, SetFocus };
enum class BoxClose { Ok, Enter, Escape, CloseBox };

// Where the form description puts the controls, in the client area.
struct Rect {
    int left, top, width, height;
    bool Contains(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};
Rect ItemRect(int row, int item); // 0-based
Rect ExitRect();
Rect RepeatRect();
Rect ControlsSpan(); // from the client area's corner to the farthest control's

// Everything someone can do to the running program. Clicks are in the
// coordinates of the window's client area, where the layout is given.
struct Action {
    enum Kind { Click, KeyPress, AccessAction, CloseBoxBy, CloseWindow, Resize } kind = Click;
    int x = 0, y = 0; // Click: the point; Resize: the new size
    int row = 0, item = 0; // AccessAction on an Item: 0-based
    Key key = Key::Tab;
    Control control = Control::Item;
    Access access = Access::Press;
    BoxClose how = BoxClose::Ok;

    std::string Describe() const;
};

struct Focus {
    enum Kind { Exit, Repeat, Item, Box, Nowhere } kind = Exit;
    int row = -1, item = -1;

    bool operator==(const Focus&) const = default;
    std::string Describe() const;
};

// What the window shows.
struct State {
    std::array<bool, rowCount> enabled{true, false, false, false};
    std::array<int, rowCount> choice{-1, -1, -1, -1}; // ItemIndex
    int score = 0;
    std::string panel;
    bool boxUp = false;
    Focus focus; // Box while the end message is up
    bool running = true;

    bool operator==(const State&) const = default;
    std::string Describe() const;
};

class Rules {
public:
    const State& Now() const { return m_state; }
    void Apply(const Action& action);

    // Whether the action would end the program.
    bool WouldEnd(const Action& action) const;

private:
    void Click(int x, int y);
    void Press(Key key);
    void Act(const Action& action);
    void CloseBox();

    void Choose(int row, int item);
    void Repeat();
    void End();
    void SetEnabled(int row, bool enabled);
    void FocusItem(int row, int item);
    void MoveFocus(bool forward);
    bool IsTabStop(int chainIndex) const;

    State m_state;
    Focus m_focusBehindBox;
    // The item of each row that Tab reaches: the chosen one, or the first while
    // nothing is chosen; an item that takes the focus becomes it until the
    // choice changes.
    std::array<int, rowCount> m_tabStop{0, 0, 0, 0};
};

} // namespace model
