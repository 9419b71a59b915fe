#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tavik {

// One bullet comment. Built once by the parser (or by the local sender) and
// never changed afterwards; buckets and renderer items share it by value.
struct DanmakuComment {
    QString id;
    std::int64_t timeMs = 0;
    QString text;
    int color = 0xFFFFFF; // 0xRRGGBB
    int mode = 0;         // 1/5 top, 2/4 bottom, anything else scrolling
    QString source;       // "internal", "external" or "local"

    DanmakuComment() = default;
    DanmakuComment(QString id, std::int64_t timeMs, QString text, int color, int mode, QString source);

    // "source|id|timeMs|text": two comments are the same comment when their
    // keys are equal. Formed when the comment is built.
    const QString &key() const { return m_key; }

    bool operator==(const DanmakuComment &other) const;

private:
    QString m_key;
};

using DanmakuCommentList = std::vector<DanmakuComment>;

// What a worker hands back for a reply: the comment list for the two comment
// commands, the reply data untouched for every other command.
using DanmakuReplyData = std::variant<nlohmann::ordered_json, DanmakuCommentList>;

inline const QString kDanmakuSourceInternal = QStringLiteral("internal");
inline const QString kDanmakuSourceExternal = QStringLiteral("external");
inline const QString kDanmakuSourceLocal = QStringLiteral("local");

// "danmaku.get_external_comments" -> external comments; "video.danmaku" with
// payload "type" == "get" -> internal comments; anything else -> data as is.
// Throws AppError when a comment cannot be read.
DanmakuReplyData parseDanmakuReply(const QString &command, const nlohmann::ordered_json &payload,
                                   nlohmann::ordered_json data);

// True when parseDanmakuReply turns this command's data into comments.
bool isDanmakuListCommand(const QString &command, const nlohmann::ordered_json &payload);

// The comments of a reply, one per key (the later wins), sorted by time.
DanmakuCommentList parseDanmakuList(const nlohmann::ordered_json &data, const QString &source);

// One comment object; its text may come out empty (callers drop those).
// Throws AppError when the comment has no finite time (the list parser drops
// such a comment alone instead).
DanmakuComment parseDanmakuComment(const nlohmann::ordered_json &object, const QString &source);
// The same without throwing: none when the comment has no finite time.
std::optional<DanmakuComment> tryParseDanmakuComment(const nlohmann::ordered_json &object,
                                                     const QString &source);

// The comment's "content" member as an object: a text that is not a JSON
// object becomes {"content": text}; anything but an object becomes {}.
nlohmann::ordered_json normalizeDanmakuContent(const nlohmann::ordered_json &content);

// The pieces of one comment; `pTime` in seconds, `pColor` and `pMode` from "p".
// None when no finite time can be formed.
std::optional<std::int64_t> danmakuTimeOf(const nlohmann::ordered_json &comment, double pTime);
int danmakuColorOf(const nlohmann::ordered_json &content, const nlohmann::ordered_json &comment,
                   std::int64_t pColor);
int danmakuModeOf(const nlohmann::ordered_json &content, const nlohmann::ordered_json &comment,
                  std::int64_t pMode);

// A list the worker already parsed is passed through; raw data is parsed.
DanmakuCommentList toDanmakuCommentList(const DanmakuReplyData &value, const QString &source);
DanmakuCommentList toDanmakuCommentList(DanmakuReplyData &&value, const QString &source);

} // namespace tavik
