#pragma once

#include "TControl.h"

class QLabel;

// A raised panel with a single bevel, showing its caption centred.
class TPanel : public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TPanel(QObject* owner = nullptr);

    QString Caption() const;
    // Painted on the next pass of whichever event loop runs, a modal box's included.
    void SetCaption(const QString& caption);

private:
    QLabel* m_label;
};
