/*
 * Puts together the one-line notice of a match from the series title, the episode number and the
 * comment count, leaving out the number when the episode's label names none.
 */
#include "danmaku/match/ExternalMatchMessage.h"

#include "danmaku/match/EpisodeNumber.h"
#include "danmaku/match/ExternalPick.h"
#include "danmaku/match/TitleText.h"
#include "models/JsonReaders.h"

namespace tavik {

QString externalMatchMessage(const ExternalAnime &anime, const ExternalEpisode &episode, int count,
                             const std::optional<PlayRequest> &request)
{
    QString title = trimText(anime.title);
    if (title.isEmpty())
        title = request ? trimText(request->title) : QStringLiteral(u"当前视频");
    // Cleaned before it is shortened, so the length limit counts only text that is shown. Cleaning
    // also fills in a title that is still blank after the fallback.
    title = shortenTitle(cleanAnimeTitle(title));

    QString episodePart;
    if (const std::optional<int> number = episodeNumberOf(externalEpisodeLabel(episode)))
        episodePart = QStringLiteral(u" 第") + QString::number(*number) + QStringLiteral(u"集");

    // A count of zero or less is worded as an episode without comments.
    const QString countPart = count < 1 ? QStringLiteral(u"（该集暂无外部弹幕）")
                                        : QStringLiteral(u"（") + QString::number(count) + QStringLiteral(u"条）");
    return QStringLiteral(u"已自动匹配《") + title + QStringLiteral(u"》") + episodePart + countPart;
}

} // namespace tavik
