#include "TLabel.h"

#include <QLabel>

#include <algorithm>

TLabel::TLabel(QObject* owner)
    : TControl(new QLabel, owner)
    , m_label(static_cast<QLabel*>(Widget()))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString TLabel::Caption() const { return m_label->text(); }

void TLabel::SetCaption(const QString& caption)
{
    m_label->setText(caption);
    AdjustSize();
    emit TextChanged();
}

bool TLabel::WordWrap() const { return m_label->wordWrap(); }

void TLabel::SetWordWrap(bool wordWrap)
{
    m_label->setWordWrap(wordWrap);
    AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    AdjustSize();
}

void TLabel::SetFocusControl(TControl* control)
{
    m_focusControl = control;
    m_label->setBuddy(control ? control->Widget() : nullptr);
}

void TLabel::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
    AdjustSize();
}

void TLabel::Loaded()
{
    TControl::Loaded();
    AdjustSize();
}

void TLabel::FontChanged() { AdjustSize(); }

void TLabel::AdjustSize()
{
    // Sizes settle once the font is known; growing during loading would
    // fix the size to an intermediate font.
    if (!m_autoSize || IsLoading())
        return;
    QSize size = m_label->size();
    if (m_label->wordWrap()) {
        size.setHeight(std::max(size.height(), m_label->heightForWidth(size.width())));
    } else {
        const QSize hint = m_label->sizeHint();
        size = size.expandedTo(hint);
    }
    if (size != m_label->size()) {
        m_label->resize(size);
        NotifyBoundsChanged();
    }
}
