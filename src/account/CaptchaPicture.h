#pragma once

#include "CaptchaDialogState.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// Paints the captcha dialog's decoded picture scaled into the item, keeping
// its proportions.
class CaptchaPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavik::CaptchaDialogState *captcha READ captcha WRITE setCaptcha NOTIFY captchaChanged FINAL)
public:
    explicit CaptchaPicture(QQuickItem *parent = nullptr) : QQuickPaintedItem(parent) {}

    CaptchaDialogState *captcha() const { return m_captcha; }
    void setCaptcha(CaptchaDialogState *captcha);
    void paint(QPainter *painter) override;

signals:
    void captchaChanged();

private:
    QPointer<CaptchaDialogState> m_captcha;
    QMetaObject::Connection m_imageConnection;
};

} // namespace tavik
