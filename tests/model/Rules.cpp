#include "Rules.h"

#include "FormLayout.h"

#include <algorithm>
#include <numeric>

namespace model {

namespace {

Rect From(const formlayout::Bounds& b) { return {b.left, b.top, b.width, b.height}; }

constexpr formlayout::Bounds rows[rowCount]
    = {formlayout::RadioGroup1, formlayout::RadioGroup2, formlayout::RadioGroup3, formlayout::RadioGroup4};

// The focus chain: every item of every row in order, then the two buttons.
constexpr int exitIndex = rowCount * itemCount;
constexpr int repeatIndex = exitIndex + 1;
constexpr int chainLength = repeatIndex + 1;

int ChainIndex(const Focus& focus)
{
    switch (focus.kind) {
    case Focus::Item: return focus.row * itemCount + focus.item;
    case Focus::Exit: return exitIndex;
    case Focus::Repeat: return repeatIndex;
    default: return -1;
    }
}

Focus AtChain(int index)
{
    if (index == exitIndex)
        return {Focus::Exit};
    if (index == repeatIndex)
        return {Focus::Repeat};
    return {Focus::Item, index / itemCount, index % itemCount};
}

std::string Verdict(int score)
{
    if (score >= 4 && score <= 9)
        return "Вы пессимист";
    if (score >= 10 && score <= 15)
        return "Вы реалист";
    if (score >= 16 && score <= 20)
        return "Вы оптимист";
    return {};
}

const char* KeyName(Key key)
{
    switch (key) {
    case Key::Tab: return "Tab";
    case Key::Backtab: return "Shift+Tab";
    case Key::Left: return "Left";
    case Key::Right: return "Right";
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::Space: return "Space";
    case Key::Enter: return "Enter";
    case Key::Escape: return "Escape";
    case Key::AltVe: return "Alt+В";
    case Key::Ve: return "В";
    case Key::OtherLetter: return "Ы";
    }
    return "?";
}

} // namespace

// The radio group lays its items out in equal columns between its insets,
// below the line its caption would take.
Rect ItemRect(int row, int item)
{
    const Rect r = From(rows[row]);
    const int width = (r.width - 10) / itemCount;
    return {r.left + 8 + width * item, r.top + 14, width, r.height - 18};
}

Rect ExitRect() { return From(formlayout::BitBtn1); }
Rect RepeatRect() { return From(formlayout::Button1); }

Rect ControlsSpan()
{
    Rect span{0, 0, 0, 0};
    for (const formlayout::Bounds& b : formlayout::controls) {
        span.width = std::max(span.width, b.left + b.width);
        span.height = std::max(span.height, b.top + b.height);
    }
    return span;
}

std::string Action::Describe() const
{
    switch (kind) {
    case Click: return "click at " + std::to_string(x) + "," + std::to_string(y);
    case KeyPress: return std::string("key ") + KeyName(key);
    case AccessAction: {
        static const char* const names[] = {"Press", "Toggle", "SetFocus"};
        std::string target;
        switch (control) {
        case Control::Item: target = "item " + std::to_string(item + 1) + " of row " + std::to_string(row + 1); break;
        case Control::Exit: target = "the exit button"; break;
        case Control::Repeat: target = "the repeat button"; break;
        case Control::BoxOk: target = "the end message's OK"; break;
        }
        return std::string("accessibility ") + names[int(access)] + " on " + target;
    }
    case CloseBoxBy: {
        static const char* const ways[] = {"clicking OK", "Enter", "Escape", "its close box"};
        return std::string("close the end message by ") + ways[int(how)];
    }
    case CloseWindow: return "close the window";
    case Resize: return "resize to " + std::to_string(x) + "x" + std::to_string(y);
    }
    return "?";
}

std::string Focus::Describe() const
{
    switch (kind) {
    case Exit: return "exit button";
    case Repeat: return "repeat button";
    case Item: return "item " + std::to_string(item + 1) + " of row " + std::to_string(row + 1);
    case Box: return "end message";
    case Nowhere: return "nowhere";
    }
    return "?";
}

std::string State::Describe() const
{
    if (!running)
        return "program ended";
    std::string text;
    for (int r = 0; r < rowCount; ++r) {
        text += "row " + std::to_string(r + 1) + (enabled[r] ? " on " : " off ");
        text += choice[r] < 0 ? "-" : std::to_string(choice[r] + 1);
        text += "; ";
    }
    text += "Score " + std::to_string(score) + "; panel '" + panel + "'; ";
    text += boxUp ? "end message up; " : "";
    return text + "focus on " + focus.Describe();
}

bool Rules::WouldEnd(const Action& action) const
{
    Rules copy = *this;
    copy.Apply(action);
    return !copy.m_state.running;
}

void Rules::Apply(const Action& action)
{
    if (!m_state.running)
        return;
    switch (action.kind) {
    case Action::Click: Click(action.x, action.y); break;
    case Action::KeyPress: Press(action.key); break;
    case Action::AccessAction: Act(action); break;
    case Action::CloseBoxBy:
        if (m_state.boxUp)
            CloseBox();
        break;
    case Action::CloseWindow:
        // The end message holds the window: its close box does nothing then.
        if (!m_state.boxUp)
            End();
        break;
    case Action::Resize: break; // the controls stay where they are
    }
}

void Rules::Click(int x, int y)
{
    if (m_state.boxUp)
        return;
    for (int r = 0; r < rowCount; ++r) {
        for (int i = 0; i < itemCount; ++i) {
            if (ItemRect(r, i).Contains(x, y)) {
                if (m_state.enabled[r]) {
                    FocusItem(r, i);
                    Choose(r, i);
                }
                return;
            }
        }
    }
    if (ExitRect().Contains(x, y)) {
        End();
    } else if (RepeatRect().Contains(x, y)) {
        m_state.focus = {Focus::Repeat};
        Repeat();
    }
}

void Rules::Press(Key key)
{
    // Keys go to the window that has the keyboard: the end message while it is up.
    if (m_state.boxUp) {
        if (key == Key::Enter || key == Key::Escape || key == Key::Space)
            CloseBox();
        return;
    }
    const Focus focus = m_state.focus;
    switch (key) {
    case Key::Tab: MoveFocus(true); break;
    case Key::Backtab: MoveFocus(false); break;
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
        if (focus.kind == Focus::Item) {
            const int step = key == Key::Right || key == Key::Down ? 1 : -1;
            const int next = (focus.item + step + itemCount) % itemCount;
            Choose(focus.row, next);
            if (!m_state.boxUp)
                FocusItem(focus.row, next);
        } else if (focus.kind == Focus::Exit || focus.kind == Focus::Repeat) {
            // On a push button the arrows step along the tab stops, as Tab and Shift+Tab do.
            MoveFocus(key == Key::Right || key == Key::Down);
        }
        break;
    case Key::Space:
        if (focus.kind == Focus::Item)
            Choose(focus.row, focus.item);
        else if (focus.kind == Focus::Exit)
            End();
        else if (focus.kind == Focus::Repeat)
            Repeat();
        break;
    case Key::Enter:
        if (focus.kind == Focus::Exit)
            End();
        else if (focus.kind == Focus::Repeat)
            Repeat();
        break;
    case Key::AltVe: End(); break;
    case Key::Ve:
        // The accelerator works without Alt while a button or an item has the focus.
        if (focus.kind == Focus::Exit || focus.kind == Focus::Repeat || focus.kind == Focus::Item)
            End();
        break;
    case Key::Escape:
    case Key::OtherLetter: break;
    }
}

void Rules::Act(const Action& action)
{
    if (action.control == Control::BoxOk) {
        if (m_state.boxUp && action.access == Access::Press)
            CloseBox();
        return;
    }
    // While the end message is up, nothing changes the main window, not even
    // assistive technology acting on its controls.
    if (m_state.boxUp)
        return;
    switch (action.control) {
    case Control::Item:
        if (!m_state.enabled[action.row])
            return;
        // The focus taken by an item that already has it is no new focus: the
        // row's tab stop stays where the last change of choice put it.
        if (action.access == Access::Press
            || (action.access == Access::SetFocus && !(m_state.focus == Focus{Focus::Item, action.row, action.item})))
            FocusItem(action.row, action.item);
        if (action.access == Access::Press || action.access == Access::Toggle)
            Choose(action.row, action.item);
        break;
    case Control::Exit:
        if (action.access == Access::Press)
            End();
        else if (action.access == Access::SetFocus)
            m_state.focus = {Focus::Exit};
        break;
    case Control::Repeat:
        if (action.access == Access::Press)
            Repeat();
        else if (action.access == Access::SetFocus)
            m_state.focus = {Focus::Repeat};
        break;
    case Control::BoxOk: break;
    }
}

// The score is the sum of the ratings the rows show now; the fourth row's
// choice finishes the run.
void Rules::Choose(int row, int item)
{
    if (m_state.choice[row] == item)
        return;
    m_state.choice[row] = item;
    m_tabStop[row] = item;
    m_state.score = std::accumulate(
        m_state.choice.begin(), m_state.choice.end(), 0, [](int sum, int choice) { return sum + choice + 1; });
    if (row + 1 < rowCount) {
        SetEnabled(row + 1, true);
        return;
    }
    if (const std::string verdict = Verdict(m_state.score); !verdict.empty())
        m_state.panel = verdict;
    m_state.boxUp = true;
    m_focusBehindBox = m_state.focus;
    m_state.focus = {Focus::Box};
}

void Rules::CloseBox()
{
    m_state.boxUp = false;
    m_state.focus = m_focusBehindBox;
    // The rows go grey one after another, and a focus on any of them moves
    // on: past the fourth row to the exit button. A focus on a button stays.
    for (int r = 0; r < rowCount; ++r)
        SetEnabled(r, false);
    m_state.panel = std::to_string(m_state.score);
    // The window, active again, gives a lost focus to its first tab stop.
    if (m_state.focus.kind == Focus::Nowhere)
        MoveFocus(true);
}

// Back to the start: only the first row open, nothing chosen, nothing shown.
void Rules::Repeat()
{
    SetEnabled(0, true);
    for (int r = 0; r < rowCount; ++r) {
        if (m_state.choice[r] != -1)
            m_tabStop[r] = 0;
        m_state.choice[r] = -1;
    }
    for (int r = 1; r < rowCount; ++r)
        SetEnabled(r, false);
    m_state.panel.clear();
    m_state.score = 0;
}

void Rules::End() { m_state.running = false; }

void Rules::FocusItem(int row, int item)
{
    m_state.focus = {Focus::Item, row, item};
    m_tabStop[row] = item;
}

// A row that is disabled while it holds the focus hands it on to the next tab stop.
void Rules::SetEnabled(int row, bool enabled)
{
    m_state.enabled[row] = enabled;
    Focus& focus = m_state.boxUp ? m_focusBehindBox : m_state.focus;
    if (!enabled && focus.kind == Focus::Item && focus.row == row) {
        const Focus here = m_state.focus;
        m_state.focus = focus;
        MoveFocus(true);
        focus = m_state.focus;
        if (m_state.boxUp)
            m_state.focus = here;
    }
}

// An enabled row is one tab stop: its chosen item, or its first while nothing is chosen.
bool Rules::IsTabStop(int index) const
{
    const Focus at = AtChain(index);
    if (at.kind != Focus::Item)
        return true;
    return m_state.enabled[at.row] && at.item == m_tabStop[at.row];
}

void Rules::MoveFocus(bool forward)
{
    // From nowhere, Tab starts at the beginning of the chain and Shift+Tab at its end.
    int from = ChainIndex(m_state.focus);
    if (from < 0)
        from = forward ? chainLength - 1 : 0;
    for (int step = 1; step <= chainLength; ++step) {
        const int index = ((from + (forward ? step : -step)) % chainLength + chainLength) % chainLength;
        if (IsTabStop(index)) {
            const Focus to = AtChain(index);
            if (to.kind == Focus::Item)
                FocusItem(to.row, to.item);
            else
                m_state.focus = to;
            return;
        }
    }
}

} // namespace model
