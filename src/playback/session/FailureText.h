#pragma once

#include <QString>

namespace tavik {

// Every http(s) address in the text replaced by one space, so that words
// inside addresses do not count in the tests below.
QString stripUrlsForMatching(const QString &text);
// A failure to open the stream (not of a decoder, the video output or audio).
bool isOpenFailureText(const QString &text);

} // namespace tavik
