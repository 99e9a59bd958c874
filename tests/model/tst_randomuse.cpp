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
        const QString seedText = qEnvironmentVariable("HALFBOTTLE_RANDOM_SEED", "20261222");
        const std::uint64_t seed = seedText == "random" ? std::random_device()() : seedText.toULongLong();
        const long steps = qEnvironmentVariableIntValue("HALFBOTTLE_RANDOM_STEPS") > 0
            ? qEnvironmentVariableIntValue("HALFBOTTLE_RANDOM_STEPS")
            : 3000;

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
};

HALFBOTTLE_TEST_MAIN(TestRandomUse)
#include "tst_randomuse.moc"
