/*
 * Decodes a captcha picture within a size limit and delivers the viewer's answer. confirm and
 * cancel both end in finish, which uses up the closer, so each closer that is set receives at most
 * one result.
 */
#include "CaptchaDialogState.h"

#include "models/JsonReaders.h"

#include <QBuffer>
#include <QImageReader>

namespace tavik {

namespace {
// A captcha is a small picture; anything larger is refused before decoding.
constexpr int kCaptchaPixelLimit = 2048;
} // namespace

CaptchaDialogState::CaptchaDialogState(QObject *parent) : QObject(parent), m_answer(new LoginTextInput(this)) {}

// The input is a child object and is deleted only later, by the QObject destructor, so it can
// still be emptied here.
CaptchaDialogState::~CaptchaDialogState() { m_answer->clear(); }

void CaptchaDialogState::setImageBytes(const std::optional<QByteArray> &bytes)
{
    QImage image;
    if (bytes) {
        QBuffer buffer;
        buffer.setData(*bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // The declared size is checked before any pixel is decoded.
        if (size.isValid() && size.width() <= kCaptchaPixelLimit && size.height() <= kCaptchaPixelLimit)
            image = reader.read();
    }
    // Stored even when null, so missing or unreadable bytes also remove an earlier picture.
    m_image = image;
    emit imageChanged();
}

void CaptchaDialogState::confirm()
{
    const QString answer = trimText(m_answer->text());
    if (answer.isEmpty()) {
        if (m_errorText != QStringLiteral("请输入验证码")) {
            m_errorText = QStringLiteral("请输入验证码");
            emit errorTextChanged();
        }
        return;
    }
    finish(answer);
}

void CaptchaDialogState::cancel() { finish(QVariant()); }

void CaptchaDialogState::finish(const QVariant &result)
{
    // The member is emptied before the call, so a second confirm or cancel, even one made from
    // within the closer, finds nothing to call.
    if (std::function<void(const QVariant &)> closer = std::exchange(m_closer, nullptr))
        closer(result);
}

} // namespace tavik
