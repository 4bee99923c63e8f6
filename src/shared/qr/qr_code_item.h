#pragma once

#include "shared/qr/qr_code.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// Draws `text` as a QR code (level M) with `QrCode::paint`: `darkColor` modules on
/// `lightColor`, quiet zone included. Nothing but the light colour for an empty text.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor darkColor READ darkColor WRITE setDarkColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor lightColor READ lightColor WRITE setLightColor NOTIFY colorsChanged)
    /// False when the text could not be encoded.
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor darkColor() const { return m_dark; }
    void setDarkColor(const QColor& color);
    QColor lightColor() const { return m_light; }
    void setLightColor(const QColor& color);
    bool valid() const { return m_matrix.has_value(); }

    void paint(QPainter* painter) override;

signals:
    void textChanged();
    void colorsChanged();

private:
    QString m_text;
    std::optional<QrMatrix> m_matrix;
    QColor m_dark = Qt::black;
    QColor m_light = Qt::white;
};
