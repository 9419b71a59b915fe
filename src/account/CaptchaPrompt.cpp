/*
 * Decodes the captcha text, shows the picture in a dialog and turns the dialog's closing into an
 * answer. The route returned by openCaptchaDialog is what captchaAnswer waits on: the dialog
 * state's closer closes it with the result, and its closed signal carries that result to the
 * waiting coroutine.
 */
#include "CaptchaPrompt.h"

#include "CaptchaDialogState.h"
#include "views/RootNavigator.h"

#include <QPointer>
#include <QUrl>
#include <qcoro/qcorosignal.h>

namespace tavik {

namespace {
const QUrl kCaptchaDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Account/CaptchaDialog.qml"));
} // namespace

std::optional<QByteArray> decodeCaptchaImage(const QString &image)
{
    QString text = trimText(image);
    // Drops a prefix such as "data:image/png;base64,".
    if (const qsizetype comma = text.indexOf(QLatin1Char(',')); comma >= 0)
        text = text.mid(comma + 1);
    // The limit applies to the encoded text, so an oversized one is refused before any decoding
    // work.
    if (text.isEmpty() || text.size() > kCaptchaImageTextLimit)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Characters outside Latin-1 turned into "?" above and fail here too.
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return std::move(decoded.decoded);
}

NavigatorRoute *openCaptchaDialog(const Captcha &captcha)
{
    const std::optional<QByteArray> bytes = decodeCaptchaImage(captcha.image);
    // A click beside it does not close it: only "确定" and "取消" do.
    NavigatorRoute *route = RootNavigator::instance()->showDialog(kCaptchaDialogUrl, {}, false);
    CaptchaDialogState *state = route && route->item() ? route->item()->findChild<CaptchaDialogState *>() : nullptr;
    // Without the state no answer could be delivered, so a dialog that did open is closed again.
    if (!state) {
        if (route)
            route->close();
        return nullptr;
    }
    state->setImageBytes(bytes);
    QPointer<NavigatorRoute> open(route);
    state->setCloser([open](const QVariant &result) {
        if (open)
            open->close(result);
    });
    return route;
}

QCoro::Task<std::optional<QString>> captchaAnswer(QPointer<NavigatorRoute> route)
{
    if (!route)
        co_return std::nullopt;
    // Only a closing that happens after this point is noticed, so the wait has to begin while the
    // dialog is still open.
    auto closedTask = qCoro(route.data(), &NavigatorRoute::closed);
    const QVariant result = co_await closedTask;
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace tavik
