#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

/// The modules of one QR code: `size` by `size`, dark where true.
struct QrMatrix {
    int size = 0;
    QList<bool> modules;

    bool isDark(int x, int y) const { return modules[static_cast<qsizetype>(y) * size + x]; }
};

namespace QrCode {

/// The quiet zone around the modules, in modules, that every drawing keeps.
inline constexpr int kQuietZone = 4;

/// Encodes the UTF-8 bytes of `text` with error correction level M; nothing for an empty
/// text or one too long for any QR version.
std::optional<QrMatrix> encode(const QString& text);

/// Fills `area` with `light` and draws the modules in `dark`, as whole-pixel squares
/// (the largest that fit with the quiet zone), centred in the area.
void paint(QPainter& painter, const QRectF& area, const QrMatrix& matrix, const QColor& dark, const QColor& light);

/// `text` as a QR code drawn by `paint` into a square image of `edge` pixels; a null image
/// when it cannot be encoded.
QImage render(const QString& text, int edge, const QColor& dark = Qt::black, const QColor& light = Qt::white);

} // namespace QrCode
