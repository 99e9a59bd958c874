#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <functional>

// Answers the next modal box from inside its own loop: arm it before the
// action that opens the box, which then returns once the box is closed.
class ModalBox {
public:
    enum class Close { ClickOk, Enter, Escape, CloseBox };

    struct Seen {
        bool opened = false;
        QString title;
        QString text;
        bool shownAsPlainText = false; // the label showing it takes markup literally
        QStringList buttons;
        bool hasIcon = false; // on the box or on its button
        bool okIsDefault = false;
        bool okIsEscape = false;
        QPoint centre;
        QString during; // what the probe read while the box was open
        bool closed = false;
    };

    explicit ModalBox(Close how = Close::ClickOk, std::function<QString()> probe = {})
        : m_how(how)
        , m_probe(std::move(probe))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }

    const Seen& seen() const { return m_seen; }

private:
    void Answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_timer.stop();
        m_seen.opened = true;
        m_seen.title = box->windowTitle();
        m_seen.text = box->text();
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == box->text())
                m_seen.shownAsPlainText = label->textFormat() == Qt::PlainText
                    || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
        }
        for (QAbstractButton* button : box->buttons())
            m_seen.buttons.append(button->text());
        m_seen.hasIcon = box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        m_seen.hasIcon = m_seen.hasIcon || (ok && !ok->icon().isNull());
        m_seen.okIsDefault = ok && box->defaultButton() == ok;
        m_seen.okIsEscape = ok && box->escapeButton() == ok;
        // Where the window system has it: the widget learns of a move only
        // once the window system's event for it is delivered.
        const QWindow* handle = box->windowHandle();
        m_seen.centre = (handle ? handle->frameGeometry() : box->frameGeometry()).center();
        if (m_probe)
            m_seen.during = m_probe();
        switch (m_how) {
        case Close::ClickOk: QTest::mouseClick(ok, Qt::LeftButton); break;
        case Close::Enter: QTest::keyClick(box, Qt::Key_Return); break;
        case Close::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
        case Close::CloseBox: box->close(); break;
        }
        m_seen.closed = !box->isVisible();
    }

    Close m_how;
    std::function<QString()> m_probe;
    QTimer m_timer;
    Seen m_seen;
};
