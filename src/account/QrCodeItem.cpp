/*
 * Turns a text into a module matrix with libqrencode and paints it. Encoding happens once per
 * content change, and paint only reads the stored matrix, so repaints stay cheap.
 */
#include "QrCodeItem.h"

#include <QPainter>

#include <cmath>
#include <qrencode.h>

namespace tavik {

std::optional<QrMatrix> encodeQrMatrix(const QString &content)
{
    if (content.isEmpty())
        return std::nullopt;
    const QByteArray bytes = content.toUtf8();
    // 8-bit data as it is: a NUL inside the text does not end it early.
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                     0, QR_ECLEVEL_L);
    if (!code)
        return std::nullopt;
    QrMatrix matrix;
    // The library owns the code's buffer, so the modules are copied out before QRcode_free. Only
    // the lowest bit of each byte tells dark from light; the others describe the kind of module.
    matrix.size = code->width;
    matrix.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    for (std::size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return matrix;
}

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setContent(const QString &content)
{
    if (content == m_content)
        return;
    m_content = content;
    // The matrix is replaced before the signal because encodable and moduleCount are read from it
    // and share that signal.
    m_matrix = encodeQrMatrix(content);
    emit contentChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    painter->fillRect(box, Qt::white);
    if (!m_matrix)
        return;
    const int n = m_matrix->size;
    // In an item that is not square the code sits at the top left and the rest stays white.
    const double side = std::min(width(), height());
    // Module edges on whole pixels, so neighbouring modules never leave seams.
    const auto edge = [n, side](int i) { return std::lround(i * side / n); };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (!m_matrix->isDark(x, y))
                continue;
            // QRect's second corner is inclusive, hence the -1. With side 100 and 21 modules,
            // edges 1, 2 and 3 round to 5, 10 and 14, so module 1 covers pixels 5 to 9 and module
            // 2 covers 10 to 13.
            painter->fillRect(QRect(QPoint(int(edge(x)), int(edge(y))), QPoint(int(edge(x + 1)) - 1, int(edge(y + 1)) - 1)),
                              Qt::black);
        }
    }
}

} // namespace tavik
