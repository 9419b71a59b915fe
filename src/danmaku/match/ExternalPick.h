#pragma once

#include "models/ExternalDanmaku.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavik {

// The series of a search that the played title means: an equal folded title,
// else the first that contains it or is contained in it, else the first.
// (An empty list gives an empty series, which is not usable.)
ExternalAnime pickExternalAnime(const QList<ExternalAnime> &animes, const QString &playedTitle);

// The episode of a series that the part label means: by episode number
// (their number, else their title), by position when no episode carries a
// number, by title without a number, or the only one; none otherwise.
std::optional<ExternalEpisode> pickExternalEpisode(const QList<ExternalEpisode> &episodes,
                                                   const QString &partLabel);

// The label an episode is numbered by: its number, else its title.
const QString &externalEpisodeLabel(const ExternalEpisode &episode);

} // namespace tavik
