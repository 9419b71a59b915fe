#pragma once

#include "UpdateInfo.h"
#include "models/JsonReaders.h"

#include <QString>

namespace tavik {

// The feed text as an object: JSON when it begins with "{", else YAML. A
// document that is no object (mapping) gives an empty object. YAML scalars
// stay text, so a version written 1.10 reads "1.10". Throws AppError
// "更新源内容为空" for a blank text; a malformed document throws too.
Json parseFeedText(const QString &text);

// The feed's fields: the root or its "data" object, and the first entry of
// its "files" list.
UpdateInfo parseUpdateInfo(const QString &feedUrl, const Json &document);

} // namespace tavik
