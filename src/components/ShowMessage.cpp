#include "ShowMessage.h"

#include "TApplication.h"
#include "TForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

class ScreenCentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        // The box has its final size only now; the move lands before it is mapped.
        QMessageBox::showEvent(event);
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        const QSize outer = frameGeometry().size();
        move(screen->geometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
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
    box.exec();
    // Give the keyboard back to the window the box stood over, also where no window manager does.
    if (owner)
        owner->activateWindow();
}
