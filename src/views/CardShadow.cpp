/*
 * Paints a blurred, offset rounded rectangle and keeps the result as an image, since blurring on
 * each repaint would be costly. The item's size includes margin() on every side, and the card's
 * own area is what remains inside.
 */
#include "CardShadow.h"

#include "GlowGradientBox.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tavik {

CardShadow::CardShadow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &CardShadow::appearanceChanged, this, [this] { update(); });
}

int CardShadow::margin() const
{
    // Room for the blur plus the larger offset: blur 12 with offsets 0 and 4 gives 16.
    return static_cast<int>(std::ceil(m_blur + std::max(std::abs(m_offsetX), std::abs(m_offsetY))));
}

void CardShadow::paint(QPainter *painter)
{
    const int margin = this->margin();
    const QSize box(qRound(width()), qRound(height()));
    if (box.width() <= 2 * margin || box.height() <= 2 * margin)
        return;
    // Holds every input of the image; a new one that affects the drawing must be added here, or a
    // stale image stays.
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6|%7")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(m_color.rgba())
                            .arg(m_radius)
                            .arg(m_offsetX)
                            .arg(m_offsetY)
                            .arg(m_blur);
    if (key != m_cacheKey) {
        QImage image(box, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends this painter before blurImage changes the pixels it was drawing
            // on.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath card;
            card.addRoundedRect(QRectF(margin + m_offsetX, margin + m_offsetY, box.width() - 2 * margin,
                                       box.height() - 2 * margin),
                                m_radius, m_radius);
            p.fillPath(card, m_color);
        }
        blurImage(image, m_blur);
        m_cache = image;
        m_cacheKey = key;
    }
    painter->drawImage(0, 0, m_cache);
}

} // namespace tavik
