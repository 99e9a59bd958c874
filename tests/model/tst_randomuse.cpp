#include "Rules.h"
#include "TestMain.h"

#include "QtWidgets.h"

#include "Unit1.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <optional>
#include <random>

// Random use of the real window, by mouse, keyboard and assistive
// technology, checked after every step against the model of the rules.
//
// HALFBOTTLE_RANDOM_SEED picks the seed ("random" for a new one) and
// HALFBOTTLE_RANDOM_STEPS how many steps to take; a failure prints the seed
// and the shortest sequence of actions that still fails.
//
// Then a storm of assistive technology's actions, each sent without waiting
// for what the one before set off, checked against what the rules fix while
// the end message is up and once it is closed; HALFBOTTLE_STORM_STEPS says
// how many, from the same seed.

using model::Action;

namespace {

QMessageBox* OpenBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

QList<TRadioGroup*> Rows(const TForm1& form)
{
    return {form.RadioGroup1, form.RadioGroup2, form.RadioGroup3, form.RadioGroup4};
}

model::State Observe(const TForm1& form)
{
    model::State seen;
    QWidget* window = qt::WidgetOf(form);
    if (!window->isVisible()) {
        seen.running = false;
        return seen;
    }
    const QList<TRadioGroup*> rows = Rows(form);
    for (int r = 0; r < model::rowCount; ++r) {
        seen.enabled[r] = qt::WidgetOf(*rows[r])->isEnabled();
        seen.choice[r] = -1;
        for (int i = 0; i < model::itemCount; ++i) {
            if (qt::ItemsOf(*rows[r])[i]->isChecked())
                seen.choice[r] = seen.choice[r] == -1 ? i : -2; // -2: more than one
        }
    }
    seen.score = Score;
    seen.panel = Q(form.Panel1->Caption()).toStdString();
    const QMessageBox* box = OpenBox();
    seen.boxUp = box && box->text() == QStringLiteral("Конец теста");

    QWidget* focus = QApplication::focusWidget();
    using model::Focus;
    if (box) {
        seen.focus = {box->isAncestorOf(focus) ? Focus::Box : Focus::Nowhere};
    } else if (QGuiApplication::focusWindow() != window->windowHandle() || !focus) {
        seen.focus = {Focus::Nowhere}; // keys would go nowhere
    } else if (focus == qt::WidgetOf(*form.BitBtn1)) {
        seen.focus = {Focus::Exit};
    } else if (focus == qt::WidgetOf(*form.Button1)) {
        seen.focus = {Focus::Repeat};
    } else {
        seen.focus = {Focus::Nowhere};
        for (int r = 0; r < model::rowCount; ++r) {
            if (const auto i = qt::ItemsOf(*rows[r]).indexOf(focus); i >= 0)
                seen.focus = {Focus::Item, r, int(i)};
        }
    }
    return seen;
}

// The size a resize step asked for; the window system grants it a little later.
QSize requestedSize;
// An assistive technology's action asked for that has not run yet.
bool accessActionPending = false;

// An accelerator and an accessible Press hold a button down for a moment
// before it acts; the window has settled once no assistive technology's
// action waits to run, no button is down, it has the size it was given, and
// its scroll bars show or hide as that size needs (Qt does that one pass of
// the event loop after the resize).
bool Settled(const TForm1& form)
{
    if (accessActionPending)
        return false;
    if (requestedSize.isValid() && qt::WidgetOf(form)->isVisible() && qt::WidgetOf(form)->size() != requestedSize)
        return false;
    if (const auto* scroll = qt::WidgetOf(form)->findChild<QScrollArea*>()) {
        for (const QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()}) {
            if (qt::WidgetOf(form)->isVisible() && bar->isVisible() != (bar->maximum() > bar->minimum()))
                return false;
        }
    }
    QList<QAbstractButton*> buttons = qt::WidgetOf(form)->findChildren<QAbstractButton*>();
    if (const QMessageBox* box = OpenBox())
        buttons += box->findChildren<QAbstractButton*>();
    return std::none_of(buttons.cbegin(), buttons.cend(), [](const QAbstractButton* b) { return b->isDown(); });
}

// Empty when the window shows what the model says.
std::string Mismatch(const TForm1& form, const model::State& expected)
{
    if (!Settled(form))
        return "a button is still held down, or the window is not yet the size asked for";
    const model::State seen = Observe(form);
    if (expected.running ? seen == expected : !seen.running)
        return {};
    return "expected: " + expected.Describe() + "\n   shown: " + seen.Describe();
}

void SendKey(QWindow* target, model::Key key)
{
    using model::Key;
    const auto letter = [target](char16_t upper, const char* text, Qt::KeyboardModifiers modifiers) {
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(upper), QString::fromUtf8(text), modifiers);
    };
    switch (key) {
    case Key::Tab: QTest::keyClick(target, Qt::Key_Tab); break;
    case Key::Backtab: QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier); break;
    case Key::Left: QTest::keyClick(target, Qt::Key_Left); break;
    case Key::Right: QTest::keyClick(target, Qt::Key_Right); break;
    case Key::Up: QTest::keyClick(target, Qt::Key_Up); break;
    case Key::Down: QTest::keyClick(target, Qt::Key_Down); break;
    case Key::Space: QTest::keyClick(target, Qt::Key_Space); break;
    case Key::Enter: QTest::keyClick(target, Qt::Key_Return); break;
    case Key::Escape: QTest::keyClick(target, Qt::Key_Escape); break;
    case Key::AltVe: letter(u'В', "в", Qt::AltModifier); break;
    case Key::Ve: letter(u'В', "в", Qt::NoModifier); break;
    case Key::OtherLetter: letter(u'Ы', "ы", Qt::NoModifier); break;
    }
}

void Perform(TForm1& form, const Action& action)
{
    QWidget* window = qt::WidgetOf(form);
    QMessageBox* box = OpenBox();
    switch (action.kind) {
    case Action::Click: {
        // Scrolled into view first, as a user would, when the window is small.
        auto* scroll = window->findChild<QScrollArea*>();
        scroll->ensureVisible(action.x, action.y, 10, 10);
        const QPoint at = scroll->widget()->mapTo(window, QPoint(action.x, action.y));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        break;
    }
    case Action::KeyPress:
        // Keys reach the window that has the keyboard, if any.
        if (QWindow* target = QGuiApplication::focusWindow())
            SendKey(target, action.key);
        break;
    case Action::AccessAction: {
        QWidget* widget = nullptr;
        switch (action.control) {
        case model::Control::Item: widget = qt::ItemsOf(*Rows(form)[action.row])[action.item]; break;
        case model::Control::Exit: widget = qt::WidgetOf(*form.BitBtn1); break;
        case model::Control::Repeat: widget = qt::WidgetOf(*form.Button1); break;
        case model::Control::BoxOk: widget = box ? box->button(QMessageBox::Ok) : nullptr; break;
        }
        QAccessibleInterface* accessible = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        if (QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr) {
            static const QString* const names[] = {&QAccessibleActionInterface::pressAction(),
                &QAccessibleActionInterface::toggleAction(), &QAccessibleActionInterface::setFocusAction()};
            actions->doAction(*names[int(action.access)]);
            // The action runs once the tool has its answer, on a later pass of
            // the event loop; calls queued after it run after it.
            accessActionPending = true;
            QMetaObject::invokeMethod(
                qApp, [] { accessActionPending = false; }, Qt::QueuedConnection);
        }
        break;
    }
    case Action::CloseBoxBy:
        if (!box)
            break;
        switch (action.how) {
        case model::BoxClose::Ok: {
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
            break;
        }
        case model::BoxClose::Enter: QTest::keyClick(box->windowHandle(), Qt::Key_Return); break;
        case model::BoxClose::Escape: QTest::keyClick(box->windowHandle(), Qt::Key_Escape); break;
        case model::BoxClose::CloseBox: box->windowHandle()->close(); break;
        }
        break;
    case Action::CloseWindow: window->windowHandle()->close(); break;
    case Action::Resize:
        requestedSize = QSize(action.x, action.y);
        window->resize(requestedSize);
        break;
    }
}

struct Outcome {
    std::vector<Action> actions;
    std::string failure; // empty if the window followed the model to the end
};

// One run of the program, from a fresh window until it ends or the actions
// run out. The actions come one per pass of whichever event loop runs, so
// the end message's own loop goes on taking them while it is up.
Outcome RunSequence(const std::function<std::optional<Action>(const model::Rules&)>& next, int patienceMs)
{
    Score = 0;
    requestedSize = QSize();
    accessActionPending = false;
    Outcome outcome;
    auto form = std::make_unique<TForm1>();
    form->Show();
    QApplication::setActiveWindow(qt::WidgetOf(*form));
    if (!QTest::qWaitForWindowActive(qt::WidgetOf(*form))) {
        outcome.failure = "the window did not become active";
        return outcome;
    }
    model::Rules rules;
    bool checking = true;
    bool done = false;
    QElapsedTimer since;
    since.start();
    QEventLoop loop;
    const auto finish = [&] {
        done = true;
        if (QMessageBox* box = OpenBox())
            box->reject();
        loop.quit();
    };
    // A fresh single-shot timer for every step: Qt does not fire a timer
    // again while its own timeout is still running, as it is while the end
    // message's loop runs inside a step.
    std::function<void()> step;
    const auto schedule = [&](int ms) { QTimer::singleShot(ms, &loop, [&] { step(); }); };
    step = [&] {
        if (done)
            return;
        if (checking) {
            if (std::string mismatch = Mismatch(*form, rules.Now()); !mismatch.empty()) {
                if (since.elapsed() < patienceMs) {
                    schedule(1);
                    return;
                }
                outcome.failure = std::move(mismatch);
                finish();
                return;
            }
            checking = false;
            if (!rules.Now().running) {
                finish();
                return;
            }
        }
        const std::optional<Action> action = next(rules);
        if (!action) {
            finish();
            return;
        }
        outcome.actions.push_back(*action);
        rules.Apply(*action);
        checking = true;
        since.restart();
        schedule(0);
        Perform(*form, *action); // may return only once the end message has closed
    };
    schedule(0);
    loop.exec();
    form.reset();
    return outcome;
}

class Generator {
public:
    explicit Generator(std::uint64_t seed)
        : m_random(seed)
    {
    }

    // Mostly actions that keep the program running, so that runs get long.
    Action Next(const model::Rules& rules)
    {
        const bool mayEnd = Chance(1, 12);
        Action action;
        for (int attempt = 0; attempt < 50; ++attempt) {
            action = Any(rules.Now());
            if (mayEnd || !rules.WouldEnd(action))
                break;
        }
        return action;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool Chance(int in, int outOf) { return Pick(1, outOf) <= in; }
    void PickIn(Action& action, const model::Rect& rect)
    {
        action.x = rect.left + Pick(0, rect.width - 1);
        action.y = rect.top + Pick(0, rect.height - 1);
    }

    Action Any(const model::State& now)
    {
        Action action;
        const int kind = Pick(0, 99);
        if (kind < 30) {
            action.kind = Action::Click;
            const int where = Pick(0, 99);
            if (where < 60) { // an item's cell, of any row
                const int row = Pick(0, model::rowCount - 1), item = Pick(0, model::itemCount - 1);
                PickIn(action, model::ItemRect(row, item));
            } else if (where < 75) { // a button, the exit button less often
                PickIn(action, Chance(1, 4) ? model::ExitRect() : model::RepeatRect());
            } else { // anywhere on the face the controls span, which a small window scrolls
                PickIn(action, model::ControlsSpan());
            }
        } else if (kind < 65) {
            action.kind = Action::KeyPress;
            static constexpr model::Key keys[]
                = {model::Key::Tab, model::Key::Tab, model::Key::Tab, model::Key::Backtab, model::Key::Left,
                    model::Key::Right, model::Key::Up, model::Key::Down, model::Key::Space, model::Key::Space,
                    model::Key::Enter, model::Key::Escape, model::Key::AltVe, model::Key::Ve, model::Key::OtherLetter};
            action.key = keys[Pick(0, int(std::size(keys)) - 1)];
        } else if (kind < 82) {
            action.kind = Action::AccessAction;
            const int target = Pick(0, 9);
            action.control = target < 6 ? model::Control::Item
                : target < 7            ? model::Control::Exit
                : target < 9            ? model::Control::Repeat
                                        : model::Control::BoxOk;
            action.row = Pick(0, 3);
            action.item = Pick(0, 4);
            action.access = model::Access(Pick(0, 2));
        } else if (kind < 92) {
            action.kind = Action::CloseBoxBy;
            action.how = model::BoxClose(Pick(0, 3));
        } else if (kind < 95 && !now.boxUp) {
            action.kind = Action::CloseWindow;
        } else {
            action.kind = Action::Resize;
            action.x = Pick(120, 700);
            action.y = Pick(90, 600);
        }
        return action;
    }

    std::mt19937_64 m_random;
};

Outcome Replay(const std::vector<Action>& actions, int patienceMs)
{
    std::size_t index = 0;
    return RunSequence(
        [&](const model::Rules&) -> std::optional<Action> {
            if (index == actions.size())
                return std::nullopt;
            return actions[index++];
        },
        patienceMs);
}

// Deletes steps, larger runs first, for as long as the rest still fails.
Outcome Shrink(Outcome failing)
{
    int replays = 0;
    for (std::size_t chunk = failing.actions.size() / 2; chunk >= 1 && replays < 400; chunk /= 2) {
        for (std::size_t at = 0; at < failing.actions.size() && replays < 400;) {
            std::vector<Action> fewer = failing.actions;
            fewer.erase(fewer.begin() + qsizetype(at), fewer.begin() + qsizetype(std::min(at + chunk, fewer.size())));
            ++replays;
            if (Outcome again = Replay(fewer, 600); !again.failure.empty())
                failing = std::move(again);
            else
                at += chunk;
        }
    }
    return failing;
}

Action ClickAt(int x, int y) { return {.kind = Action::Click, .x = x, .y = y}; }

Action ResizeTo(int width, int height) { return {.kind = Action::Resize, .x = width, .y = height}; }

Action KeyOf(model::Key key) { return {.kind = Action::KeyPress, .key = key}; }

Action Accessible(model::Access access, model::Control control, int row = 0, int item = 0)
{
    return {.kind = Action::AccessAction, .row = row, .item = item, .control = control, .access = access};
}

Action CloseBoxBy(model::BoxClose how) { return {.kind = Action::CloseBoxBy, .how = how}; }

// What the end message holds still behind it: the rows, the score, the
// panel, and the control the window would give the keyboard back to.
struct Behind {
    model::State state;
    const QWidget* focus = nullptr;

    bool operator==(const Behind&) const = default;
};

Behind ObserveBehind(const TForm1& form)
{
    model::State state = Observe(form);
    state.focus = {model::Focus::Nowhere};
    state.boxUp = false;
    return {state, qt::WidgetOf(form)->focusWidget()};
}

// Assistive technology's actions with random pauses between them, from 0 to
// longer than a pressed button takes to click, so that presses often land
// after an action that opens the end message. Whenever the message is up
// the window behind it must stay as it was when it opened, and once it has
// closed the run must be finished by the rules.
class Storm : public QObject {
public:
    Storm(std::uint64_t seed, long steps)
        : m_random(seed)
        , m_steps(steps)
    {
        qApp->installEventFilter(this);
    }

    QStringList Run()
    {
        while (m_taken < m_steps && m_violations.size() < 10) {
            Score = 0;
            m_form = std::make_unique<TForm1>();
            m_form->Show();
            QApplication::setActiveWindow(qt::WidgetOf(*m_form));
            if (!QTest::qWaitForWindowActive(qt::WidgetOf(*m_form)))
                return {QStringLiteral("the window did not become active")};
            QEventLoop loop;
            m_loop = &loop;
            Schedule(0);
            loop.exec();
            m_loop = nullptr;
            m_form.reset();
            m_boxUp = m_closed = false;
        }
        return m_violations;
    }

    int Boxes() const { return m_boxes; }
    // Boxes that opened while a press on the window behind was yet to click.
    int BoxesOverAPress() const { return m_boxesOverAPress; }
    long Taken() const { return m_taken; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_form && watched == qt::WidgetOf(*m_form) && event->type() == QEvent::Hide && m_boxUp)
            Violation(QStringLiteral("the window closed while the end message was up"));
        // Once the window has closed the program ends: a box still to come is no concern.
        auto* box = m_form && qt::WidgetOf(*m_form)->isVisible() ? qobject_cast<QMessageBox*>(watched) : nullptr;
        if (box && event->type() == QEvent::Show) {
            m_boxUp = true;
            ++m_boxes;
            m_behind = ObserveBehind(*m_form);
            const QList<QAbstractButton*> buttons = qt::WidgetOf(*m_form)->findChildren<QAbstractButton*>();
            if (std::any_of(buttons.cbegin(), buttons.cend(), [](const QAbstractButton* b) { return b->isDown(); }))
                ++m_boxesOverAPress;
        } else if (box && event->type() == QEvent::Hide && m_boxUp) {
            Check(QStringLiteral("as the end message closes"));
            m_boxUp = false;
            m_closed = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    void Schedule(int ms)
    {
        QTimer::singleShot(ms, m_loop, [this] { Step(); });
    }

    // The end message's own loop runs inside the storm's: it goes first.
    void Finish()
    {
        m_boxUp = false;
        if (QMessageBox* box = OpenBox())
            box->reject();
        m_loop->quit();
    }

    void Violation(const QString& what)
    {
        m_violations.append(QStringLiteral("step %1, box %2: %3").arg(m_taken).arg(m_boxes).arg(what));
    }

    void Check(const QString& when)
    {
        const Behind now = ObserveBehind(*m_form);
        if (now == m_behind)
            return;
        Violation(QStringLiteral("the window behind the end message changed %1:\n    was: %2\n    now: %3")
                      .arg(when, Describe(m_behind), Describe(now)));
        m_behind = now;
    }

    QString Describe(const Behind& behind) const
    {
        const std::string state = behind.state.Describe();
        QString focus = QStringLiteral("nothing");
        if (const auto* button = qobject_cast<const QAbstractButton*>(behind.focus))
            focus = button->text();
        const QList<TRadioGroup*> rows = Rows(*m_form);
        for (int r = 0; r < model::rowCount; ++r) {
            if (const auto i = qt::ItemsOf(*rows[r]).indexOf(behind.focus); i >= 0)
                focus = QStringLiteral("item %1 of row %2").arg(i + 1).arg(r + 1);
        }
        return QString::fromStdString(state.substr(0, state.rfind("; focus on "))) + QStringLiteral("; its focus on ")
            + focus;
    }

    // Finished: every row grey and still showing its choice, the total on the panel.
    void CheckFinished()
    {
        model::State expected = m_behind.state;
        expected.enabled.fill(false);
        expected.panel = std::to_string(expected.score);
        const Behind now = ObserveBehind(*m_form);
        if (now.state != expected)
            Violation(QStringLiteral(
                "the run is not finished once the end message has closed:\n    expected: %1\n       shown: %2")
                          .arg(Describe({expected, now.focus}), Describe(now)));
    }

    void Step()
    {
        if (!qt::WidgetOf(*m_form)->isVisible()) { // the exit button ended the run
            Finish();
            return;
        }
        if (m_boxUp)
            Check(QStringLiteral("while the end message was up"));
        if (m_closed) {
            m_closed = false;
            CheckFinished();
        }
        if (m_taken >= m_steps || m_violations.size() >= 10) {
            Finish();
            return;
        }
        ++m_taken;
        // The same draws for every step, whatever the window shows, so that a
        // seed gives the same actions; only when each lands against Qt's
        // timers varies with the machine's speed.
        const int kind = Pick(0, 99), access = Pick(0, 2), anyRow = Pick(0, 4), row = Pick(0, model::rowCount - 1),
                  item = Pick(0, model::itemCount - 1);
        static constexpr int pauses[] = {0, 0, 0, 0, 0, 0, 10, 40, 150};
        Schedule(pauses[Pick(0, int(std::size(pauses)) - 1)]);
        Act(kind, model::Access(access), anyRow == 0 ? row : -1, item); // may return only once the box has closed
    }

    // row -1: the last row open, which takes the run on.
    void Act(int kind, model::Access access, int row, int item)
    {
        QWidget* target = nullptr;
        if (QMessageBox* box = OpenBox(); box && kind < 50) {
            target = box->button(QMessageBox::Ok);
            access = model::Access::Press;
        } else if (kind < 85) {
            const QList<TRadioGroup*> rows = Rows(*m_form);
            if (row < 0) {
                row = 0;
                while (row + 1 < model::rowCount && rows[row + 1]->Enabled())
                    ++row;
            }
            target = qt::ItemsOf(*rows[row])[item];
        } else if (kind < 97) {
            target = qt::WidgetOf(*m_form->Button1);
        } else {
            target = qt::WidgetOf(*m_form->BitBtn1);
        }
        static const QString* const names[] = {&QAccessibleActionInterface::pressAction(),
            &QAccessibleActionInterface::toggleAction(), &QAccessibleActionInterface::setFocusAction()};
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(target);
        if (QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr)
            actions->doAction(*names[int(access)]);
    }

    std::mt19937_64 m_random;
    long m_steps;
    long m_taken = 0;
    std::unique_ptr<TForm1> m_form;
    QEventLoop* m_loop = nullptr;
    bool m_boxUp = false;
    bool m_closed = false;
    Behind m_behind;
    int m_boxes = 0;
    int m_boxesOverAPress = 0;
    QStringList m_violations;
};

std::uint64_t Seed()
{
    const QString seedText = qEnvironmentVariable("HALFBOTTLE_RANDOM_SEED", "20261222");
    return seedText == "random" ? std::random_device()() : seedText.toULongLong();
}

long Steps(const char* variable, long otherwise)
{
    const int steps = qEnvironmentVariableIntValue(variable);
    return steps > 0 ? steps : otherwise;
}

} // namespace

class TestRandomUse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Offscreen says so at every resize.
        static const QtMessageHandler qtHandler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.contains(QLatin1String("propagateSizeHints")))
                qtHandler(type, context, message);
        });
        // The exit button ends a run; it must not end the test's own loop.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // Sequences on which the model and the window once parted, each the
    // shortest a long run found.
    void sequencesLongRunsFound()
    {
        using model::Access;
        using model::Control;
        const struct {
            const char* what;
            std::vector<Action> actions;
        } found[] = {
            {"the focus set again on the item that has it; the row's tab stop stays at the first item",
                {ClickAt(316, 151), Accessible(Access::Press, Control::Repeat),
                    Accessible(Access::SetFocus, Control::Item, 0, 1), KeyOf(model::Key::Backtab)}},
            {"the run finished by assistive technology with the focus on the repeat button, Space on OK",
                {ClickAt(312, 160), ClickAt(285, 206), Accessible(Access::Toggle, Control::Item, 2, 0),
                    Accessible(Access::SetFocus, Control::Repeat), Accessible(Access::Toggle, Control::Item, 3, 0),
                    KeyOf(model::Key::Space)}},
            {"the same, the end message closed by its close box",
                {Accessible(Access::Toggle, Control::Item, 0, 0), Accessible(Access::Toggle, Control::Item, 1, 2),
                    ClickAt(405, 256), Accessible(Access::SetFocus, Control::Repeat),
                    Accessible(Access::Toggle, Control::Item, 3, 3), CloseBoxBy(model::BoxClose::CloseBox)}},
            {"a click right after a resize, before the scroll bars follow it",
                {ResizeTo(559, 271), ClickAt(411, 160), Accessible(Access::SetFocus, Control::Item, 2, 1),
                    ResizeTo(473, 438), ClickAt(461, 203)}},
        };
        for (const auto& sequence : found) {
            const Outcome outcome = Replay(sequence.actions, 1500);
            QVERIFY2(outcome.failure.empty(),
                qPrintable(QString::fromUtf8(sequence.what) + ":\n" + QString::fromStdString(outcome.failure)));
            QCOMPARE(outcome.actions.size(), sequence.actions.size());
        }
    }

    void windowFollowsTheRules()
    {
        const std::uint64_t seed = Seed();
        const long steps = Steps("HALFBOTTLE_RANDOM_STEPS", 3000);

        Generator generator(seed);
        long taken = 0;
        int sequences = 0;
        while (taken < steps) {
            ++sequences;
            Outcome outcome = RunSequence(
                [&](const model::Rules& rules) -> std::optional<Action> {
                    if (taken >= steps)
                        return std::nullopt;
                    ++taken;
                    return generator.Next(rules);
                },
                1500);
            if (!outcome.failure.empty()) {
                const Outcome shortest = Shrink(outcome);
                QString report
                    = QStringLiteral("seed %1, sequence %2 (of %3 steps) fails; shortest that still fails:\n")
                          .arg(seed)
                          .arg(sequences)
                          .arg(outcome.actions.size());
                for (std::size_t i = 0; i < shortest.actions.size(); ++i)
                    report += QStringLiteral("  %1. %2\n")
                                  .arg(i + 1)
                                  .arg(QString::fromStdString(shortest.actions[i].Describe()));
                report += QString::fromStdString(shortest.failure);
                QFAIL(qPrintable(report));
            }
        }
        qInfo("seed %llu: %d sequences, %ld steps", static_cast<unsigned long long>(seed), sequences, taken);
    }

    void assistiveStormHoldsAtTheBox()
    {
        const std::uint64_t seed = Seed();
        Storm storm(seed, Steps("HALFBOTTLE_STORM_STEPS", 1000));
        const QStringList violations = storm.Run();
        // Each in full: a test's failure message is cut short.
        for (const QString& violation : violations)
            qWarning("%s", qPrintable(violation));
        QVERIFY2(violations.isEmpty(),
            qPrintable(QStringLiteral("seed %1: %2 rules broken around %3 end messages, as above")
                           .arg(seed)
                           .arg(violations.size())
                           .arg(storm.Boxes())));
        // Else the storm no longer tries what it is for.
        QVERIFY2(storm.BoxesOverAPress() > 0, "no end message opened while a press was yet to click");
        qInfo("seed %llu: %ld actions, %d end messages, %d of them over a press yet to click",
            static_cast<unsigned long long>(seed), storm.Taken(), storm.Boxes(), storm.BoxesOverAPress());
    }
};

HALFBOTTLE_TEST_MAIN(TestRandomUse)
#include "tst_randomuse.moc"
