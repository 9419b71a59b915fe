/*
 * Chooses a series from search results and then an episode from that series, going from the
 * strictest test to the loosest. Titles are compared in folded form and episodes by the number
 * read from their labels. The series choice falls back to the first result, whereas the episode
 * choice may end with none.
 */
#include "danmaku/match/ExternalPick.h"

#include "danmaku/match/EpisodeNumber.h"
#include "danmaku/match/TitleText.h"

#include <algorithm>

namespace tavik {

ExternalAnime pickExternalAnime(const QList<ExternalAnime> &animes, const QString &playedTitle)
{
    if (animes.isEmpty())
        return {};
    const QString played = foldTitle(playedTitle);
    QList<QString> folded;
    folded.reserve(animes.size());
    for (const ExternalAnime &a : animes)
        folded.append(foldTitle(a.title));
    // A full pass of its own, so an equal title late in the list beats a partial one before it.
    for (qsizetype i = 0; i < animes.size(); ++i) {
        if (folded[i] == played)
            return animes[i];
    }
    for (qsizetype i = 0; i < animes.size(); ++i) {
        if (folded[i].contains(played) || played.contains(folded[i]))
            return animes[i];
    }
    return animes.front();
}

// The reference points into `episode` and is valid only as long as that object lives.
const QString &externalEpisodeLabel(const ExternalEpisode &episode)
{
    return episode.number.isEmpty() ? episode.title : episode.number;
}

std::optional<ExternalEpisode> pickExternalEpisode(const QList<ExternalEpisode> &episodes,
                                                   const QString &partLabel)
{
    if (episodes.isEmpty())
        return std::nullopt;
    if (const std::optional<int> wanted = episodeNumberOf(partLabel)) {
        bool anyNumbered = false;
        for (const ExternalEpisode &e : episodes) {
            const std::optional<int> number = episodeNumberOf(externalEpisodeLabel(e));
            // `wanted` holds a value here, so an episode without a number never compares equal.
            if (number == wanted)
                return e;
            anyNumbered = anyNumbered || number.has_value();
        }
        // Part 3 of five unnumbered episodes takes index 2. The number is at least 1, so the index
        // cannot be negative.
        if (!anyNumbered && *wanted <= episodes.size())
            return episodes[*wanted - 1];
        return std::nullopt;
    }
    // Every title contains an empty label, so a blank one must not get this far.
    if (const QString label = foldTitle(partLabel); !label.isEmpty()) {
        const auto found = std::find_if(episodes.begin(), episodes.end(), [&](const ExternalEpisode &e) {
            return foldTitle(e.title).contains(label);
        });
        if (found != episodes.end())
            return *found;
    }
    if (episodes.size() == 1)
        return episodes.front();
    return std::nullopt;
}

} // namespace tavik
