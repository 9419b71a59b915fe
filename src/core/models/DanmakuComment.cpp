#include "DanmakuComment.h"

namespace tavik {

DanmakuComment::DanmakuComment(QString id_, std::int64_t timeMs_, QString text_, int color_, int mode_,
                               QString source_)
    : id(std::move(id_)), timeMs(timeMs_), text(std::move(text_)), color(color_), mode(mode_),
      source(std::move(source_))
{
    const QString time = QString::number(timeMs);
    m_key.reserve(source.size() + id.size() + time.size() + text.size() + 3);
    m_key.append(source).append(u'|').append(id).append(u'|').append(time).append(u'|').append(text);
}

bool DanmakuComment::operator==(const DanmakuComment &other) const
{
    return id == other.id && timeMs == other.timeMs && text == other.text && color == other.color
        && mode == other.mode && source == other.source;
}

bool isDanmakuListCommand(const QString &command, const nlohmann::ordered_json &payload)
{
    if (command == QLatin1String("danmaku.get_external_comments"))
        return true;
    if (command != QLatin1String("video.danmaku") || !payload.is_object())
        return false;
    const auto it = payload.find("type");
    return it != payload.end() && it->is_string() && it->get_ref<const std::string &>() == "get";
}

DanmakuReplyData parseDanmakuReply(const QString &command, const nlohmann::ordered_json &payload,
                                   nlohmann::ordered_json data)
{
    if (!isDanmakuListCommand(command, payload))
        return DanmakuReplyData(std::in_place_index<0>, std::move(data));
    const QString &source = command == QLatin1String("video.danmaku") ? kDanmakuSourceInternal
                                                                        : kDanmakuSourceExternal;
    return DanmakuReplyData(std::in_place_index<1>, parseDanmakuList(data, source));
}

DanmakuCommentList parseDanmakuList(const nlohmann::ordered_json &, const QString &)
{
    return {};
}

DanmakuComment parseDanmakuComment(const nlohmann::ordered_json &, const QString &source)
{
    return DanmakuComment({}, 0, {}, 0xFFFFFF, 0, source);
}

DanmakuCommentList toDanmakuCommentList(const DanmakuReplyData &value, const QString &source)
{
    if (const auto *list = std::get_if<DanmakuCommentList>(&value))
        return *list;
    return parseDanmakuList(std::get<nlohmann::ordered_json>(value), source);
}

DanmakuCommentList toDanmakuCommentList(DanmakuReplyData &&value, const QString &source)
{
    if (auto *list = std::get_if<DanmakuCommentList>(&value))
        return std::move(*list);
    return parseDanmakuList(std::get<nlohmann::ordered_json>(value), source);
}

} // namespace tavik
