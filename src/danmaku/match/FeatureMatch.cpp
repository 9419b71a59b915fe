/*
 * Decides whether a search result is a film or special that was matched to an ordinary series by
 * mistake. Title tests on words feed a test on the whole series, and the final check weighs that
 * against what the viewer plays.
 */
#include "danmaku/match/FeatureMatch.h"

#include "danmaku/match/EcmaRegex.h"
#include "danmaku/match/EpisodeNumber.h"
#include "danmaku/match/TitleText.h"
#include "models/JsonReaders.h"

#include <algorithm>

namespace tavik {

namespace {

// Series with fewer episodes than this are also judged by their episode titles.
constexpr qsizetype kFewEpisodes = 4;

} // namespace

bool isFeatureTitle(const QString &text)
{
    static const QStringList words{
        QStringLiteral(u"剧场版"), QStringLiteral(u"劇場版"), QStringLiteral(u"电影"), QStringLiteral(u"電影"),
        QStringLiteral(u"特别篇"), QStringLiteral(u"特別篇"), QStringLiteral(u"总集篇"), QStringLiteral(u"總集篇"),
        QStringLiteral(u"总集编"), QStringLiteral(u"總集編"),
    };
    // "sp" and "special" are bounded by anything but a letter, so "sp1" counts and "spring" does
    // not. The other words use "\b", where a digit is part of the word: "ova2" does not match.
    static const QRegularExpression english = ecmaRegex(
        QStringLiteral(u"\\bthe\\s*movie\\b|\\bmovie\\b|\\bova\\b|\\boad\\b|(?:^|[^a-z])sp(?:[^a-z]|$)"
                       u"|(?:^|[^a-z])special(?:[^a-z]|$)"),
        true);
    const QString lowered = trimText(text.toLower());
    if (lowered.isEmpty())
        return false;
    if (std::any_of(words.begin(), words.end(), [&](const QString &w) { return lowered.contains(w); }))
        return true;
    return english.match(lowered).hasMatch();
}

bool isMovieTitle(const QString &text)
{
    // Folding drops blanks and hyphens, so a film word split by them is still found; "movie" may
    // also sit inside a longer word.
    const QString folded = foldTitle(text);
    return folded.contains(QStringLiteral(u"剧场版")) || folded.contains(QStringLiteral(u"劇場版"))
        || folded.contains(QStringLiteral("movie"));
}

bool isFeatureAnime(const ExternalAnime &anime, const QList<ExternalEpisode> &episodes)
{
    if (isFeatureTitle(anime.title) || isFeatureTitle(anime.type))
        return true;
    if (episodes.isEmpty())
        return false;
    // A lone episode gets the looser film test first, and the word test below can still accept it.
    if (episodes.size() == 1 && isMovieTitle(episodes.front().title))
        return true;
    if (episodes.size() < kFewEpisodes)
        return std::any_of(episodes.begin(), episodes.end(),
                           [](const ExternalEpisode &e) { return isFeatureTitle(e.title); });
    return false;
}

bool isWeakFeatureMatch(const ExternalAnime &anime, const QList<ExternalEpisode> &episodes,
                        const PlayRequest &request)
{
    // Without a number, or at episode 1, the label fits a single film just as well, so the match
    // is not called weak.
    const std::optional<int> number = episodeNumberOf(request.part);
    if (!number || *number <= 1)
        return false;
    // A viewer who plays a film or special is expected to get one.
    if (isFeatureTitle(request.title) || isFeatureTitle(request.part))
        return false;
    return isFeatureAnime(anime, episodes);
}

} // namespace tavik
