#pragma once

#include "UpdateInfo.h"
#include "models/JsonReaders.h"

#include <QByteArray>
#include <QString>

namespace tavik {

// What a feed may hold before it is refused as "更新源内容格式非法". A real
// feed is a few levels deep and a few dozen values long; the limits leave
// room for far more while keeping any text within a few milliseconds.
inline constexpr int kMaxFeedDepth = 64;
inline constexpr std::size_t kMaxFeedNodes = 10000; // aliases count as what they expand to
inline constexpr int kMaxFeedAliases = 100;

// The feed text as an object: JSON when it begins with "{", else YAML. A
// document that is no object (mapping) gives an empty object. YAML scalars
// stay text, so a version written 1.10 reads "1.10". Throws AppError
// "更新源内容为空" for a blank text; a malformed document, or one over the
// limits above, throws "更新源内容格式非法".
Json parseFeedText(const QString &text);

// The feed's fields: the root or its "data" object, and the first entry of
// its "files" list.
UpdateInfo parseUpdateInfo(const QString &feedUrl, const Json &document);

// A feed's body as strict UTF-8, read by the two above; an info without a
// version throws "更新源内容格式非法". Blocking: callers on the GUI thread
// hand it to a worker.
UpdateInfo readUpdateFeed(const QString &feedUrl, const QByteArray &body);

} // namespace tavik
