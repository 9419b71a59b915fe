/*
 * Pushes one block of arbitrary bytes through the reply readers and aborts when a result breaks an
 * expectation. The bytes are first decoded as JSON, and a value that decodes goes to the comment,
 * play and remaining readers in turn. The same bytes are then used again as strings inside a
 * hand-built comment and as plain text, so input that is not JSON still reaches the text readers.
 * The expectations go through check, which ends in broken and therefore does not return on
 * failure. The functions keep no state between calls, so a single input can be replayed alone.
 */
#include "ModelFuzzTarget.h"

#include "models/AccountModels.h"
#include "models/Announcement.h"
#include "models/CatalogModels.h"
#include "models/CommentModels.h"
#include "models/DanmakuComment.h"
#include "models/DisplayFormat.h"
#include "models/ErrorText.h"
#include "models/ExternalDanmaku.h"
#include "models/HostConfig.h"
#include "models/PlayInfo.h"
#include "models/SimplifiedChinese.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavik::fuzz {

namespace {

[[noreturn]] void broken(const char *what)
{
    // stderr is unbuffered, so the message is out before abort, which need not flush open streams.
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

void check(bool ok, const char *what)
{
    if (!ok)
        broken(what);
}

// Walks the UTF-16 units pair by pair: D83D DE00 is one character and passes, while D83D alone, or
// DE00 without a high half before it, gives true.
bool hasLoneSurrogate(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate()) {
            // The bounds test comes first, so a high half at the very end counts as lone without
            // reading past the text.
            if (i + 1 >= s.size() || !s[i + 1].isLowSurrogate())
                return true;
            // Steps over the low half, which the next turn would otherwise report as lone.
            ++i;
        } else if (s[i].isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

void checkCommentList(const DanmakuCommentList &list, const QString &source)
{
    QSet<QString> keys;
    for (size_t i = 0; i < list.size(); ++i) {
        const DanmakuComment &c = list[i];
        check(!c.text.isEmpty(), "comment text never empty");
        check(!c.text.contains(u'\r') && !c.text.contains(u'\n'), "comment text has no line breaks");
        check(trimText(c.text) == c.text, "comment text trimmed");
        check(c.color >= 0 && c.color <= 0xFFFFFF, "colour in 24 bits");
        check(c.source == source, "source kept");
        // For source "s", id "7", 1500 ms and text "hi" the key must be "s|7|1500|hi".
        check(c.key() == c.source + u'|' + c.id + u'|' + QString::number(c.timeMs) + u'|' + c.text, "key form");
        check(!keys.contains(c.key()), "keys unique");
        keys.insert(c.key());
        // Equal times are allowed; only a step backwards breaks the order.
        if (i > 0)
            check(list[i - 1].timeMs <= c.timeMs, "sorted by time");
    }
}

// The fast reading of a "content" text must equal reading the decoded object.
void checkContentEquivalence(const Json &comment)
{
    // Only a string has two ways of being read, so other kinds of "content" have nothing to
    // compare.
    const Json &content = jsonMember(comment, "content");
    if (!content.is_string())
        return;
    // The change is made on a copy, so the first reading below still meets the undecoded text.
    Json normalized = comment;
    normalized["content"] = normalizeDanmakuContent(content);
    const auto fast = tryParseDanmakuComment(comment, kDanmakuSourceInternal);
    const auto full = tryParseDanmakuComment(normalized, kDanmakuSourceInternal);
    check(fast.has_value() == full.has_value(), "content reading: same outcome");
    // The outcomes were just found equal, so a value in fast means full can be dereferenced too.
    if (fast)
        check(*fast == *full && fast->key() == full->key(), "content reading: same comment");
}

void readComments(const Json &value)
{
    // The value is read as both sources whatever its shape, since each must cope with the other's
    // form.
    for (const QString &source : {kDanmakuSourceInternal, kDanmakuSourceExternal})
        checkCommentList(parseDanmakuList(value, source), source);
    for (const Json &item : extractItemList(value)) {
        if (item.is_object())
            checkContentEquivalence(item);
    }
    const Json get = Json::object({{"type", "get"}});
    const DanmakuReplyData reply = parseDanmakuReply(QStringLiteral("video.danmaku"), get, value);
    check(std::holds_alternative<DanmakuCommentList>(reply), "video.danmaku get gives comments");
    const DanmakuReplyData other = parseDanmakuReply(QStringLiteral("catalog.get_channels"), get, value);
    // The alternative is tested first because std::get throws when the variant holds another one.
    check(std::holds_alternative<Json>(other) && std::get<Json>(other) == value, "other data untouched");
    if (value.is_object())
        checkContentEquivalence(value);
}

void readPlay(const Json &value)
{
    // Only AppError is accepted here; an exception of another type leaves the function and counts
    // as a failure of the run.
    try {
        const PlayInfo info = parsePlayInfo(value);
        check(!info.qualities.isEmpty(), "qualities never empty");
        check(!info.url.isEmpty() && !info.label.isEmpty(), "default has url and label");
        for (const PlayQuality &q : info.qualities)
            check(!q.url.isEmpty() && !q.label.isEmpty() && !q.type.isEmpty(), "quality has url, label, type");
    } catch (const AppError &) {
        // The documented failures.
    }
}

void readEverythingElse(const Json &value)
{
    // Most results below are dropped: the test is that the readers return at all, without throwing
    // or crashing.
    const QList<VideoInfo> videos = parseVideoList(value);
    // first() and last() need a non-empty list; with one entry the video is merged with itself.
    if (!videos.isEmpty())
        (void)mergeVideoDetail(videos.first(), videos.last());
    (void)parseHistoryList(value);
    (void)parseCommentPage(value);
    (void)readUserSession(value);
    (void)readHostConfig(value);
    (void)readPaymentOrder(value);
    (void)readOrderStatus(value);
    (void)readQrLoginTicket(value);
    (void)readQrLoginStatus(value);
    (void)readCaptcha(value);
    (void)parseAnnouncement(value);
    (void)parseExternalAnime(value);
    (void)parseExternalEpisode(value);
    (void)parseChannelOptions(value);
    (void)isReplySuccessful(value);
    for (const Json &item : extractItemList(value)) {
        (void)readVipRecord(item);
        (void)readVipPlan(item);
        (void)parseChannel(item);
    }
    (void)readFirstText(value, {"a", "data", "list"});
    (void)readFirstDouble(value, {"a", "data", "list"});
}

void readText(const QString &text)
{
    const QString simplified = toSimplifiedChinese(text);
    // Both sizes are in UTF-16 units, so the conversion may replace characters but not add or drop
    // any.
    check(simplified.size() == text.size(), "conversion keeps the length");
    const QString help = buildErrorHelpText(AppError(QString(), text));
    // Reads as an implication: a lone half in the help text is accepted only if the input already
    // had one, so just those made by cutting are caught.
    check(!hasLoneSurrogate(help) || hasLoneSurrogate(text), "help text cut keeps surrogate pairs");
    (void)describeError(AppError(kBridgeRequestFailedMessage, text));
    (void)formatTimestampText(text);
    (void)normalizeQualityLabel(text);
    (void)parseRealText(QStringView(text));
    (void)parseIntegerText(QStringView(text));
    (void)toIdValue(text);
}

} // namespace

void runModelReaders(const std::uint8_t *data, std::size_t size)
{
    // Built from pointer and length, so zero bytes inside the input do not end it early.
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    // Decoded the way a reply envelope is: depth-bounded.
    const Json value = parseJsonText(bytes);
    if (!value.is_discarded()) {
        readComments(value);
        readPlay(value);
        readEverythingElse(value);
    }
    // The same bytes as the texts a reply may carry: a comment's "content",
    // its "p" member, an error detail.
    const Json comment = Json::object({{"content", bytes}, {"p", bytes}, {"id", 1}});
    readComments(Json::array({comment}));
    // fromUtf8 turns invalid sequences into replacement characters, so readText gets well-formed
    // UTF-16 even from random bytes.
    readText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
}

} // namespace tavik::fuzz
