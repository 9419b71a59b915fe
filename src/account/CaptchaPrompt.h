#pragma once

#include "models/AccountModels.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tavik {

class NavigatorRoute;

// The largest captcha picture taken, encoded; a bigger text is no picture.
inline constexpr qsizetype kCaptchaImageTextLimit = 1024 * 1024;

// The bytes of a captcha picture: the text trimmed, only what follows its
// first "," when it has one, read as strict standard Base64. None for an
// empty or oversized text and for one that is not Base64.
std::optional<QByteArray> decodeCaptchaImage(const QString &image);

// Shows the image captcha in a dialog of its own above the login dialog;
// null when it could not be opened.
NavigatorRoute *openCaptchaDialog(const Captcha &captcha);
// Waits for the viewer on an open captcha dialog: the trimmed answer, or
// none when cancelled or closed from outside (or when there is no dialog).
QCoro::Task<std::optional<QString>> captchaAnswer(QPointer<NavigatorRoute> route);

} // namespace tavik
