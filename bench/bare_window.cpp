// The start-up benchmark's reference: the program's window, built directly
// with Qt Widgets, so that the difference in start-up is what the form
// reading and the component layer add. With --finished R1,R2,R3,R4 TOTAL it
// shows the window as a run with those ratings leaves it (the light face's
// picture the end-to-end tests compare with, drawn on the machine's own fonts).
// Its items' rings and the keyboard focus are drawn by the program's own
// style, which Fusion's colours do not meet.

#include "Desktop.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFont PixelFont(int pixels, bool bold = false, bool italic = false, bool underline = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // A pixel size keeps the text at one height whatever the screen's DPI, as the fixed geometry
    // in main needs.
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

// Text in its own colour; the face, where given, filled as the program fills it.
void Colour(QWidget* widget, const QColor& text, bool fillFace)
{
    QPalette palette;
    // Only the active and inactive groups get the text colour. The disabled group stays unset, so
    // greyed controls keep the greyed text of the palette they inherit.
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, text);
        palette.setColor(QPalette::Inactive, role, text);
    }
    if (fillFace) {
        const QColor face = QGuiApplication::palette().color(QPalette::Button);
        palette.setColor(QPalette::Window, face);
        palette.setColor(QPalette::Button, face);
    }
    widget->setPalette(palette);
    // A child widget does not paint its own background unless told to, so the face colour shows
    // only with this on. Labels pass false and let what lies behind them show through.
    widget->setAutoFillBackground(fillFace);
}

QLabel* Label(
    QWidget* parent, const QString& text, QRect bounds, const QFont& font, const QColor& colour, bool wordWrap = false)
{
    auto* label = new QLabel(parent);
    // Plain text keeps QLabel from guessing whether a string is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(font);
    Colour(label, colour, false);
    label->setText(text);
    label->setWordWrap(wordWrap);
    // The geometry comes before the measuring, because the width and height read back next are the
    // lower bounds for the final size.
    label->setGeometry(bounds);
    // Sized to the text, never smaller than laid out.
    QSize size = label->size();
    // A wrapped label keeps its width and grows only downwards. An unwrapped one may grow both
    // ways, so a text needing 80 pixels in a 71 pixel label ends 80 wide.
    if (wordWrap)
        size.setHeight(std::max(size.height(), label->heightForWidth(size.width())));
    else
        size = size.expandedTo(label->sizeHint());
    label->resize(size);
    return label;
}

QPushButton* Button(QWidget* parent, const QString& text, QRect bounds)
{
    auto* button = new QPushButton(text, parent);
    // Qt turns this on by itself only for buttons inside a QDialog, which this window is not. With
    // it, Enter presses the focused button.
    button->setAutoDefault(true);
    button->setGeometry(bounds);
    return button;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    desktop::KeepIndicatorsVisible();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Проверь себя!"));
    window.setFont(PixelFont(11));
    Colour(&window, QGuiApplication::palette().color(QPalette::WindowText), true);

    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scrollArea = new QScrollArea(&window);
    layout->addWidget(scrollArea);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidgetResizable(true);
    scrollArea->viewport()->setBackgroundRole(QPalette::Window);
    auto* client = new QWidget;
    scrollArea->setWidget(client);

    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    const QFont heading = PixelFont(16, true, true);
    Label(client, QStringLiteral("Перед вами бутылка какого-нибудь напитка. Как вы считаете бутылка..."),
        {48, 16, 369, 48}, PixelFont(19, true, true, true), blue, true);
    Label(client, QStringLiteral("Уверен"), {240, 96, 71, 20}, heading, QColor(255, 0, 255));
    Label(client, QStringLiteral("Не уверен"), {376, 96, 96, 20}, heading, QColor(0, 0, 128));
    Label(client, QStringLiteral("Наполовину пустая"), {0, 144, 174, 20}, heading, red);
    Label(client, QStringLiteral("Наполовину полная"), {0, 192, 178, 20}, heading, red);
    Label(client, QStringLiteral("Зависит от содержимого"), {0, 240, 224, 20}, heading, red);
    Label(client, QStringLiteral("Без разницы"), {0, 288, 117, 20}, heading, red);

    auto* panel = new QLabel(client);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setTextFormat(Qt::PlainText);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFont(heading);
    Colour(panel, blue, true);
    panel->setGeometry(16, 328, 185, 41);

    // The ratings of a finished run, if asked for: all rows greyed, the total on the panel.
    const QStringList arguments = QApplication::arguments();
    const qsizetype finished = arguments.indexOf(QStringLiteral("--finished"));
    const QStringList ratings
        = finished > 0 && finished + 2 < arguments.size() ? arguments[finished + 1].split(u',') : QStringList();
    if (ratings.size() == 4)
        panel->setText(arguments[finished + 2]);

    QButtonGroup groups[4];
    for (int row = 0; row < 4; ++row) {
        auto* box = new QGroupBox(client);
        box->setGeometry(248, 136 + 48 * row, 225, 33);
        box->setEnabled(row == 0 && ratings.isEmpty());
        groups[row].setExclusive(true);
        const int chosen = ratings.isEmpty() ? -1 : ratings[row].toInt() - 1;
        for (int item = 0; item < 5; ++item) {
            auto* radio = new QRadioButton(QString::number(item + 1), box);
            radio->setGeometry(8 + 43 * item, 14, 43, 15);
            radio->setFocusPolicy(item == std::max(chosen, 0) ? Qt::StrongFocus : Qt::ClickFocus);
            groups[row].addButton(radio, item);
            radio->setChecked(item == chosen);
        }
    }

    QPushButton* exit = Button(client, QStringLiteral("&Выход"), {360, 344, 75, 25});
    exit->setIcon(exit->style()->standardIcon(QStyle::SP_DialogCloseButton));
    QObject::connect(exit, &QPushButton::clicked, &window, &QWidget::close);
    Button(client, QStringLiteral("Поторить"), {240, 336, 75, 25});

    QRect extent;
    for (const QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        extent |= child->geometry();
    client->setMinimumSize(extent.right() + 1, extent.bottom() + 1);

    window.move(251, 146);
    window.resize(500, 414);
    exit->setFocus(Qt::OtherFocusReason);
    window.show();
    return QApplication::exec();
}
