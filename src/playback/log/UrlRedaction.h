#pragma once

#include <QString>
#include <exception>

namespace tavik {

// The address with its user information dropped and its query and fragment
// replaced by "?<redacted>" and "#<redacted>".
QString redactUrl(const QString &text);

// Every lower-case http(s) address in the text passed through `redactUrl`;
// an address ends at whitespace, "<", ">" or a quote.
QString redactUrlsInText(const QString &text);

// The text form of an error with its addresses redacted: the only form in
// which the player shows or logs an error.
QString redactedErrorText(const std::exception &error);
QString redactedErrorText(std::exception_ptr error);
QString redactedErrorText(const QString &errorText);

} // namespace tavik
