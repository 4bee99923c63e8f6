/*
 * Turns text into a module matrix with libqrencode and paints that matrix with QPainter. render
 * chains the two steps into a new image, and passes on an encoding failure as a null image.
 */
#include "shared/qr/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace QrCode {

std::optional<QrMatrix> encode(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest version that fits. The result is allocated by
    // the library, so QRcode_free must release it on each return path.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    const qsizetype cells = static_cast<qsizetype>(code->width) * code->width;
    matrix.modules.reserve(cells);
    // The lowest bit of a libqrencode module byte is its colour; the higher bits describe its role
    // and must be masked off.
    for (qsizetype i = 0; i < cells; ++i)
        matrix.modules << ((code->data[i] & 0x01) != 0);
    return matrix;
}

void paint(QPainter& painter, const QRectF& area, const QrMatrix& matrix, const QColor& dark, const QColor& light)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, light);
    const int span = matrix.size + 2 * kQuietZone;
    if (matrix.size <= 0 || area.width() <= 0 || area.height() <= 0) {
        painter.restore();
        return;
    }
    const double edge = std::min(area.width(), area.height());
    // Whole pixels per module keep every module the same size; a very small area still
    // gets one pixel per module.
    const int module = std::max(1, static_cast<int>(std::floor(edge / span)));
    // For 21 modules in a 200 by 200 area, span is 29, module is 6 and drawn is 126, so left and
    // top are 37 pixels. Rounding them keeps the squares on whole coordinates.
    const double drawn = static_cast<double>(module) * matrix.size;
    const double left = std::round(area.left() + (area.width() - drawn) / 2);
    const double top = std::round(area.top() + (area.height() - drawn) / 2);
    for (int y = 0; y < matrix.size; ++y)
        for (int x = 0; x < matrix.size; ++x)
            if (matrix.isDark(x, y))
                painter.fillRect(QRectF(left + x * module, top + y * module, module, module), dark);
    painter.restore();
}

QImage render(const QString& text, int edge, const QColor& dark, const QColor& light)
{
    const std::optional<QrMatrix> matrix = encode(text);
    if (!matrix || edge <= 0)
        return {};
    QImage image(edge, edge, QImage::Format_RGB32);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, edge, edge), *matrix, dark, light);
    painter.end();
    return image;
}

} // namespace QrCode
