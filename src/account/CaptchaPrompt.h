#pragma once

#include "models/AccountModels.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tavik {

// The largest captcha picture taken, encoded; a bigger text is no picture.
inline constexpr qsizetype kCaptchaImageTextLimit = 1024 * 1024;

// The bytes of a captcha picture: the text trimmed, only what follows its
// first "," when it has one, read as strict standard Base64. None for an
// empty or oversized text and for one that is not Base64.
std::optional<QByteArray> decodeCaptchaImage(const QString &image);

// Shows the image captcha in a dialog of its own above the login dialog and
// waits for the viewer: the trimmed answer, or none when cancelled (or when
// the dialog could not be opened).
QCoro::Task<std::optional<QString>> showCaptchaDialog(Captcha captcha);

} // namespace tavik
