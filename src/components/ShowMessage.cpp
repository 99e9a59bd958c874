#include "ShowMessage.h"

#include "TApplication.h"
#include "TForm.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

class ScreenCentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // The box sizes itself by its layout, so the room goes to its text.
    void FitTitle()
    {
        for (QLabel* label : findChildren<QLabel*>()) {
            if (label->text() == text()) {
                const QMargins margins = layout()->contentsMargins();
                label->setMinimumWidth(TitleWidth() - margins.left() - margins.right());
            }
        }
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The box has its final size only now; the move lands before it is mapped.
        QMessageBox::showEvent(event);
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        const QSize outer = frameGeometry().size();
        move(screen->geometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
    }

private:
    // A frame's title shows whole only if the box is wider than its text in
    // the usual title font, the desktop's bold, by the room of an icon and
    // three buttons on either side: managers draw the buttons whatever the
    // box asks for, and some centre the title on the whole bar.
    int TitleWidth() const
    {
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance(windowTitle()) + 7 * metrics.height();
    }
};

} // namespace

void ShowMessage(const QString& text)
{
    const TForm* mainForm = Application ? Application->MainForm() : nullptr;
    QWidget* owner = mainForm ? mainForm->Widget() : QApplication::activeWindow();
    ScreenCentredMessageBox box(owner);
    box.setWindowTitle(Application ? Application->Title() : QCoreApplication::applicationName());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.FitTitle();
    // Assistive technology names the box by its title and reads its text;
    // the status of the window it stands over is said with it.
    if (const TForm* form = TForm::OfWindow(owner))
        box.setAccessibleDescription(form->StatusTexts().join(QLatin1Char(' ')));
    box.setIcon(QMessageBox::NoIcon);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setIcon(QIcon()); // a plain box: no glyph on its button either
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    // A close button only: nothing to minimise, maximise or resize in a box of
    // fixed size. After the modality, which sets the box's flags afresh.
    box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.exec();
    // Give the keyboard back to the window the box stood over, also where no window manager does.
    if (owner)
        owner->activateWindow();
}
