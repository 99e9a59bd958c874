#pragma once

#include <QAccessible>
#include <QSize>

#include <functional>
#include <optional>

class QIcon;
class QObject;
class QWidget;

// The program's dealings with the desktop beyond Qt's ordinary calls: each
// works around a behaviour of Qt or of a library under it that users meet,
// and the file that does it says which and why.
namespace desktop {

// Before the toolkit's application object is built; program is argv[0].
void BeforeToolkit(const char* program);
// Once it is built, before any window is made.
void ToolkitStarted();
// Before it goes, once its loop has ended.
void ToolkitEnding();

// Assistive technology's view of the program: the factory given names the
// program's own kinds of window, and a guard keeps input from assistive
// technology off the windows `blocked` says are held back. Once, after ToolkitStarted().
void InstallAccessibility(QAccessible::InterfaceFactory windows, std::function<bool(const QWidget* window)> blocked);

// Radio items' rings and dots, and the keyboard focus on an item or a button,
// drawn to stand out from what is around them. Once, after ToolkitStarted(),
// before any window is made.
void KeepIndicatorsVisible();

// The glyph as given where it stands 3:1 from the button's face or the
// palette is light; otherwise in the button's text colour. An icon theme's
// dark glyph (Adwaita's, Breeze's) on a dark button is all but lost.
QIcon VisibleOnItsButton(const QIcon& glyph, const QWidget* button);

enum class Glyph { Close };
// The toolkit's stock picture for a button, as the button's style draws it.
QIcon StockGlyph(Glyph glyph, const QWidget* button);

// On Wayland, the frame's width and height where the compositor draws it, as
// the compositor tells them, asked while the program starts; empty where it
// does not tell, or until it has answered.
std::optional<QSize> ServerFrame();
// Whether it has answered, or cannot be asked, or the time for it has passed.
bool ServerFrameAnswered();
// Runs then once it has, at once if it already has; never after context is gone.
void WhenServerFrameAnswered(QObject* context, std::function<void()> then);

} // namespace desktop
