// The start-up benchmark's floor: the least a Qt Widgets program that shows
// text in this window's kind of font costs, one bold-italic label.

#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Наполовину пустая"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(16);
    font.setBold(true);
    font.setItalic(true);
    label.setFont(font);
    label.show();
    return QApplication::exec();
}
