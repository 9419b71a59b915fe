/*
 * Draws the captcha state's picture centred in the item and repaints when that picture changes.
 * paint keeps no copy and asks the state for its image each time.
 */
#include "CaptchaPicture.h"

#include <QPainter>

namespace tavik {

void CaptchaPicture::setCaptcha(CaptchaDialogState *captcha)
{
    if (captcha == m_captcha)
        return;
    // Without this the former state would go on triggering repaints.
    disconnect(m_imageConnection);
    m_captcha = captcha;
    if (captcha)
        m_imageConnection = connect(captcha, &CaptchaDialogState::imageChanged, this, [this] { update(); });
    emit captchaChanged();
    update();
}

void CaptchaPicture::paint(QPainter *painter)
{
    if (!m_captcha || !m_captcha->hasImage())
        return;
    const QImage &image = m_captcha->image();
    QSizeF size = image.size();
    size.scale(width(), height(), Qt::KeepAspectRatio);
    // A 100 by 50 picture in a 200 by 200 item is scaled to 200 by 100 and starts 50 from the top.
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
}

} // namespace tavik
