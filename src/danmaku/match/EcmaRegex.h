#pragma once

#include <QRegularExpression>
#include <QString>

namespace tavik {

// A regular expression written with JavaScript's meaning, compiled for Qt's
// engine: "\d" and "\b" stay ASCII, "\s" is JavaScript's white space
// (including U+00A0 and U+3000, see isUnicodeSpace), "$" is the end of the
// text only, and ignoring case folds ASCII letters alone (as JavaScript does
// without its unicode flag). Handles the escapes, classes and groups that the
// matching patterns use.
QRegularExpression ecmaRegex(const QString &pattern, bool ignoreCase = false);

// The pattern text that ecmaRegex hands to Qt (for tests).
QString ecmaPatternForQt(const QString &pattern, bool ignoreCase);

} // namespace tavik
