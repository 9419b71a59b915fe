#pragma once

#include <QString>

namespace tavik {

// Lower case without white space, hyphens, underscores, brackets and
// parentheses: the form titles are compared in.
QString foldTitle(const QString &text);

// The title as messages show it: without "from <source>", four-digit years
// (1900..2099) and kind words (TV动画, 动漫, web ...); "当前视频" when nothing is left.
QString cleanAnimeTitle(const QString &text);

// At most 22 code points: a longer text keeps its first 11 and last 10 around "…".
QString shortenTitle(const QString &text);

// A search text without brackets or parentheses, its white space runs folded
// into one blank, trimmed.
QString cleanSearchQuery(const QString &text);

} // namespace tavik
