#pragma once

#include "error/AppError.h"

#include <QString>
#include <exception>

// The viewer-facing text of a failure outside the player, and the help
// paragraph under a failed load.
namespace tavik {

// The generic message the bridge raises when a request fails; the detail then
// carries what the service said.
inline const QString kBridgeRequestFailedMessage = QStringLiteral("Rust bridge 请求失败");

// The advice shown under every failed load.
inline const QString kErrorHelpAdvice = QStringLiteral(
    "请检查网络、VPN 或代理设置，并确认系统时间已自动同步。系统时间不准可能导致 CDN 或接口鉴权失败。");

QString describeError(const std::exception &error);
QString describeError(const std::exception_ptr &error);
QString describeAppError(const AppError &error);

// Removes a leading "area.command:" and prefers a JSON "message".
QString cleanErrorDetail(const QString &detail);
// Trims, prefers a JSON "message", cuts a JSON tail after white space.
QString trimErrorText(const QString &text);
// The trimmed "message" member of a text holding a JSON object; else empty.
QString extractJsonMessage(const QString &text);

// Length of a leading "area.command:" and the white space after it, or 0.
qsizetype commandPrefixLength(QStringView text);
// Start of the first white-space run followed by "{" or "[", or -1.
qsizetype jsonTailPosition(QStringView text);
// The text without a final ":" or "：" and the white space after it.
QString removeTrailingColon(const QString &text);

QString buildErrorHelpText(const std::exception &error);
QString buildErrorHelpText(const std::exception_ptr &error);
// The same paragraph for an already described failure.
QString buildErrorHelpTextFor(const QString &described);

} // namespace tavik
