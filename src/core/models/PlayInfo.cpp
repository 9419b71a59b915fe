/*
 * Reads a play reply into its playable qualities and the one to start with. parsePlayInfo accepts
 * an object with a list, a bare array or a single object with an address, and sends both list
 * forms through parseQualityList. That function drops entries without an address, settles the
 * default and lets parseQuality read each remaining entry. A reply that yields no address ends in
 * an AppError, so a returned PlayInfo has at least one quality.
 */
#include "PlayInfo.h"

#include "error/AppError.h"

#include <array>

namespace tavik {

namespace {

// Both the playability check in parseQualityList and parseQuality read the address through here,
// so they agree on which entries have one.
QString urlOf(const Json &object)
{
    return readFirstText(object, {"url", "play_url", "playUrl"});
}

PlayInfo infoOf(const PlayQuality &preferred, QList<PlayQuality> qualities)
{
    PlayInfo info;
    info.url = preferred.url;
    info.headers = preferred.headers;
    info.label = preferred.label;
    info.isVip = preferred.isVip;
    info.qualities = std::move(qualities);
    return info;
}

} // namespace

PlayHeaderMap readHeaders(const Json &value)
{
    PlayHeaderMap headers;
    Json decoded;
    // Points at the argument or at the decoded text, so an object is read without a copy; decoded
    // has to outlive the loop.
    const Json *object = &value;
    if (value.is_string()) {
        decoded = parseJsonText(value.get_ref<const std::string &>());
        object = &decoded;
    }
    if (!object->is_object())
        return headers;
    for (const auto &entry : object->get_ref<const Json::object_t &>()) {
        const QString name = trimText(QString::fromStdString(entry.first));
        const QString text = entry.second.is_null() ? QString() : trimText(jsonTextForm(entry.second));
        // Names that become equal by trimming share one entry, and the later one replaces the
        // earlier.
        if (!name.isEmpty() && !text.isEmpty())
            headers.insert(name, text);
    }
    return headers;
}

bool isCodecOnlyLabel(const QString &label)
{
    static const std::array<QLatin1StringView, 9> kCodecs = {
        QLatin1StringView("H264"), QLatin1StringView("H265"), QLatin1StringView("H266"),
        QLatin1StringView("HEVC"), QLatin1StringView("AVC"),  QLatin1StringView("AVC1"),
        QLatin1StringView("AV1"),  QLatin1StringView("VP9"),  QLatin1StringView("VVC")};
    // Separators and case are removed before comparing: "h.265" becomes "H265" and matches, while
    // "H265 1080P" becomes "H2651080P" and doesn't.
    QString letters;
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z'))
            letters.append(c);
        else if (u >= u'a' && u <= u'z')
            letters.append(QChar(u - 0x20));
    }
    for (const QLatin1StringView codec : kCodecs) {
        if (letters == codec)
            return true;
    }
    return false;
}

QString qualityLabelOf(const Json &object)
{
    QString label = readFirstText(object, {"resolution", "title", "quality", "label"});
    if (!label.isEmpty())
        return label;
    // The name comes last and is skipped when it is just a codec, which tells a viewer nothing
    // about the resolution. The fixed text at the end keeps the label from being empty.
    QString name = readText(jsonMember(object, "name"));
    if (!name.isEmpty() && !isCodecOnlyLabel(name))
        return name;
    return QStringLiteral("默认");
}

bool isVipQuality(const Json &object)
{
    return readBool(jsonMember(object, "vip")) || readInt(jsonMember(object, "vip_type")) > 0;
}

PlayQuality parseQuality(const Json &object)
{
    PlayQuality q;
    q.url = urlOf(object);
    if (q.url.isEmpty())
        throw AppError(kPlayEmptyUrlMessage);
    q.headers = readHeaders(jsonMember(object, "headers"));
    // The second key is a fallback, not a supplement: it is read only when the first gives no
    // usable header.
    if (q.headers.isEmpty())
        q.headers = readHeaders(jsonMember(object, "lua_header"));
    q.label = qualityLabelOf(object);
    q.type = readText(jsonMember(object, "type"), QStringLiteral("hls"));
    q.isVip = isVipQuality(object);
    return q;
}

PlayInfo parseQualityList(const Json &list, qint64 defaultIndex)
{
    std::vector<const Json *> objects;
    if (list.is_array()) {
        for (const Json &item : list) {
            if (item.is_object())
                objects.push_back(&item);
        }
    }
    if (objects.empty())
        throw AppError(kPlayEmptyListMessage);
    const qint64 count = qint64(objects.size());
    // The index counts the objects kept above, and one outside their range means the first.
    if (defaultIndex < 0 || defaultIndex >= count)
        defaultIndex = 0;

    std::vector<bool> hasUrl(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        hasUrl[i] = !urlOf(*objects[i]).isEmpty();

    // The default has no address, so the first playable entry that isn't VIP takes its place, or
    // the first playable one if all are VIP. With entries (no address, VIP, free) and default 0,
    // firstAny is 1, firstFree is 2 and entry 2 is chosen.
    if (!hasUrl[size_t(defaultIndex)]) {
        qint64 firstFree = -1;
        qint64 firstAny = -1;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (!hasUrl[i])
                continue;
            if (firstAny < 0)
                firstAny = qint64(i);
            if (firstFree < 0 && !isVipQuality(*objects[i]))
                firstFree = qint64(i);
        }
        if (firstAny < 0)
            throw AppError(kPlayEmptyUrlMessage);
        defaultIndex = firstFree >= 0 ? firstFree : firstAny;
    }

    QList<PlayQuality> qualities;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (hasUrl[i])
            qualities.append(parseQuality(*objects[i]));
    }
    // Parsed again from objects, because dropped entries shift the positions in qualities. This
    // makes it a separate copy, so the VIP flag below is cleared in both.
    PlayQuality preferred = parseQuality(*objects[size_t(defaultIndex)]);
    // A reply with a single playable quality never gates it.
    if (qualities.size() == 1) {
        qualities.first().isVip = false;
        preferred.isVip = false;
    }
    return infoOf(preferred, std::move(qualities));
}

PlayInfo parsePlayInfo(const Json &data)
{
    if (data.is_object()) {
        const Json &list = jsonMember(data, "list");
        // A list takes precedence over an address beside it; an empty list therefore throws even
        // if the object has an address.
        if (list.is_array())
            return parseQualityList(list, readInt(jsonMember(data, "default")));
        if (!urlOf(data).isEmpty()) {
            PlayQuality only = parseQuality(data);
            only.isVip = false;
            return infoOf(only, {only});
        }
    } else if (data.is_array()) {
        return parseQualityList(data, 0);
    }
    throw AppError(kPlayNoAddressMessage);
}

QString normalizeQualityLabel(const QString &label)
{
    QString out;
    out.reserve(label.size());
    for (const QChar c : label) {
        if (!isUnicodeSpace(c.unicode()))
            out.append(c);
    }
    return out.toLower();
}

QString normalizeQualityLabel(const Json &value)
{
    return value.is_null() ? QString(QLatin1String("")) : normalizeQualityLabel(jsonTextForm(value));
}

} // namespace tavik
