#pragma once

#include "models/ExternalDanmaku.h"
#include "playback/session/PlayRequest.h"

#include <QList>
#include <QString>

namespace tavik {

// A film, special, OVA or recap by its title (or the service's kind of work).
bool isFeatureTitle(const QString &text);
// A film by its title (剧场版, movie).
bool isMovieTitle(const QString &text);
// The series looks like a film or special: by its title or kind, or by the
// titles of its few episodes.
bool isFeatureAnime(const ExternalAnime &anime, const QList<ExternalEpisode> &episodes);
// The viewer plays episode 2 or later of an ordinary series, but the series
// found looks like a film or special: the match is not trusted.
bool isWeakFeatureMatch(const ExternalAnime &anime, const QList<ExternalEpisode> &episodes,
                        const PlayRequest &request);

} // namespace tavik
