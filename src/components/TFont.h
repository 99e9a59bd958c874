#pragma once

#include "Graphics.h"

#include <QFont>
#include <QObject>
#include <QString>

// A control's font as the form description sets it: family, pixel height,
// colour and style. Height follows the classic sign rule: negative is the
// character height without internal leading, positive the whole cell.
class TFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(Graphics::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(Graphics::TFontStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(Graphics::TFontCharset Charset READ Charset WRITE SetCharset)

public:
    explicit TFont(QObject* parent = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString& name);
    int Height() const { return m_height; }
    void SetHeight(int height);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    TFontCharset Charset() const { return m_charset; }
    void SetCharset(TFontCharset charset);

    // Copies every value and reports one change, or none if nothing differs.
    void Assign(const TFont& other);

    QFont ToQFont() const;

signals:
    void Changed();

private:
    template <class T> void Update(T& field, const T& value);

    QString m_name = QStringLiteral("MS Sans Serif");
    int m_height = -11;
    TColor m_color = Graphics::clWindowText;
    TFontStyles m_style;
    TFontCharset m_charset = Graphics::DEFAULT_CHARSET;
};
