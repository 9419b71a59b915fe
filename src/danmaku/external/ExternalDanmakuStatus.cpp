/*
 * Builds the label, detail and busy flag shown for each stage of bringing in outside comments. The
 * functions keep no state: a caller picks the stage, and only the matching and attaching stages
 * are marked busy.
 */
#include "danmaku/external/ExternalDanmakuStatus.h"
#include "models/ServiceText.h"

namespace tavik {

ExternalDanmakuStatus externalStatusForSource(bool hasRequest, bool enabled)
{
    // The request is checked first, so with nothing to play the status is the waiting one even
    // when outside comments are switched off.
    if (!hasRequest)
        return {QStringLiteral(u"未接入"), QStringLiteral(u"正在等待播放信息"), false};
    if (!enabled)
        return externalStatusOff();
    return externalStatusMatching();
}

ExternalDanmakuStatus externalStatusMatching()
{
    return {QStringLiteral(u"自动匹配中"), QStringLiteral(u"正在搜索外部弹幕"), true};
}

ExternalDanmakuStatus externalStatusAttaching()
{
    return {QStringLiteral(u"处理中"), QStringLiteral(u"正在接入外部弹幕"), true};
}

ExternalDanmakuStatus externalStatusNothingFound()
{
    return {QStringLiteral(u"未匹配到外部弹幕"), QStringLiteral(u"站内弹幕仍会正常显示"), false};
}

ExternalDanmakuStatus externalStatusWeakMatchSkipped()
{
    return {QStringLiteral(u"未匹配到外部弹幕"), QStringLiteral(u"已跳过剧场版/特别篇弱匹配"), false};
}

ExternalDanmakuStatus externalStatusNoEpisode(const QString &seriesTitle, const QString &partLabel)
{
    // The series was found but not the episode, so the series title takes the label's place and
    // the part goes into the detail.
    return {seriesTitle, QStringLiteral(u"未匹配到 ") + partLabel + QStringLiteral(u" 的外部弹幕"), false};
}

ExternalDanmakuStatus externalStatusAttached(const ExternalAnime &anime, const ExternalEpisode &episode, int count)
{
    // Both titles are joined before the service text conversion, which therefore sees the whole
    // label at once.
    return {shownServiceText(anime.title + QStringLiteral(" / ") + episode.title),
            QStringLiteral(u"当前为双弹幕模式，外部弹幕数：") + QString::number(count), false};
}

ExternalDanmakuStatus externalStatusFailed(const QString &errorText)
{
    return {QStringLiteral(u"外部弹幕接入失败"), errorText, false};
}

ExternalDanmakuStatus externalStatusOff()
{
    return {QStringLiteral(u"已关闭"), QStringLiteral(u"仅显示站内弹幕"), false};
}

} // namespace tavik
