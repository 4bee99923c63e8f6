/*
 * Encodes when the text changes and keeps the matrix, so a repaint or a colour change draws
 * without encoding again.
 */
#include "shared/qr/qr_code_item.h"

#include <QPainter>

QrCodeItem::QrCodeItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Set before textChanged, because valid is announced by that same signal and reads m_matrix.
    m_matrix = QrCode::encode(text);
    emit textChanged();
    update();
}

void QrCodeItem::setDarkColor(const QColor& color)
{
    if (color == m_dark)
        return;
    m_dark = color;
    emit colorsChanged();
    update();
}

void QrCodeItem::setLightColor(const QColor& color)
{
    if (color == m_light)
        return;
    m_light = color;
    emit colorsChanged();
    update();
}

void QrCodeItem::paint(QPainter* painter)
{
    const QRectF area(0, 0, width(), height());
    // Empty or unencodable text leaves no matrix, so the background alone is drawn.
    if (!m_matrix) {
        painter->fillRect(area, m_light);
        return;
    }
    QrCode::paint(*painter, area, *m_matrix, m_dark, m_light);
}
