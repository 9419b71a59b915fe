#pragma once

#include "models/JsonReaders.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace tavik {

// The feed address to fetch: a ".yml"/".yaml" address as it is, otherwise
// its folder with "latest.yml" (query and fragment dropped); empty when the
// text has no scheme or host.
QString normalizeFeedUrl(const QString &text);

// The feed address from the built-in one when set, else from the service's
// "app.get_update" reply (its "data" object when it has one). Throws AppError
// when neither gives a usable address.
QString resolveFeedUrl(const QString &builtIn, const Json &reply);

// An absolute http(s)-style address with a host, re-encoded; a lone "%" is
// read as "%25". None when the text is no such address.
std::optional<QUrl> parseHttpUri(const QString &text);
QString normalizeHttpUrl(const QString &text);
// The installer address, resolved against the feed address when relative.
QString resolveDownloadUrl(const QString &feedUrl, const QString &value);

// The object of the service's reply that holds the fields.
const Json &updateReplyFields(const Json &reply);

} // namespace tavik
