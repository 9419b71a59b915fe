/*
 * Converts libmpv's loosely typed nodes into plain value types, and headers and numbers into the
 * text libmpv takes. Nodes are read through valueOf and the small typed readers built on it, which
 * turn a missing, null or unreadable entry into an empty optional instead of an error. No state is
 * kept between calls.
 */
#include "MediaTypes.h"

#include <QVariantList>
#include <QVariantMap>

namespace tavik::media {

namespace {
bool holdsLineBreakOrNul(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return true;
    }
    return false;
}

// The value under `key`, or null when it is missing or null.
const QVariant *valueOf(const QVariantMap &map, const char *key)
{
    // The returned pointer refers into `map`, so it must not outlive that map or a change to it.
    const auto it = map.constFind(QString::fromLatin1(key));
    return it == map.constEnd() || !it->isValid() || it->isNull() ? nullptr : &*it;
}

std::optional<QString> textOf(const QVariantMap &map, const char *key)
{
    const QVariant *v = valueOf(map, key);
    return v ? std::optional<QString>(v->toString()) : std::nullopt;
}

std::optional<int> intOf(const QVariantMap &map, const char *key)
{
    const QVariant *v = valueOf(map, key);
    // Stays false when there is no value, so a missing key and unreadable text end alike: "1920"
    // gives 1920, "abc" gives nothing.
    bool ok = false;
    const qlonglong n = v ? v->toLongLong(&ok) : 0;
    return ok ? std::optional<int>(static_cast<int>(n)) : std::nullopt;
}

std::optional<double> realOf(const QVariantMap &map, const char *key)
{
    const QVariant *v = valueOf(map, key);
    bool ok = false;
    const double x = v ? v->toDouble(&ok) : 0.0;
    return ok ? std::optional<double>(x) : std::nullopt;
}

QString optText(const std::optional<QString> &v) { return v ? *v : QStringLiteral("null"); }
} // namespace

HttpHeaders headersFromMap(const QMap<QString, QString> &map)
{
    // QMap iterates in key order, so the headers come out sorted by name, whatever order they were
    // inserted in.
    HttpHeaders out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

QStringList headerFieldEntries(const HttpHeaders &headers)
{
    QStringList out;
    for (const auto &[name, value] : headers) {
        // Only the offending entry is skipped and the rest still go out. An empty value is
        // allowed: "Referer" with no value gives "Referer: ".
        if (name.trimmed().isEmpty() || holdsLineBreakOrNul(name) || holdsLineBreakOrNul(value))
            continue;
        out << name + QStringLiteral(": ") + value;
    }
    return out;
}

QString TrackList::toText() const
{
    // The texts go into one arg() call, which substitutes in a single pass, so a "%2" inside a
    // codec name stays as it is.
    auto one = [](const MediaTrack &t) {
        return QStringLiteral("{id=%1,codec=%2,w=%3,h=%4,fps=%5}")
            .arg(t.id, optText(t.codec),
                 t.width ? QString::number(*t.width) : QStringLiteral("null"),
                 t.height ? QString::number(*t.height) : QStringLiteral("null"),
                 t.fps ? QString::number(*t.fps) : QStringLiteral("null"));
    };
    auto list = [&](const QList<MediaTrack> &tracks) {
        QStringList parts;
        for (const auto &t : tracks)
            parts << one(t);
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    // One 1080p track and nothing else gives "video=[{id=1,codec=h264,w=1920,h=1080,fps=25}]
    // audio=[] sub=[]".
    return QStringLiteral("video=%1 audio=%2 sub=%3").arg(list(video), list(audio), list(subtitle));
}

TrackList trackListFromNode(const QVariant &node)
{
    // A node that is not a list converts to an empty one, which gives three empty track lists.
    TrackList out;
    const QVariantList entries = node.toList();
    for (const QVariant &entry : entries) {
        const QVariantMap m = entry.toMap();
        MediaTrack t;
        t.type = m.value(QStringLiteral("type")).toString();
        // A numeric id becomes text here, 1 giving "1"; a missing one leaves the text empty.
        t.id = m.value(QStringLiteral("id")).toString();
        t.codec = textOf(m, "codec");
        t.title = textOf(m, "title");
        t.language = textOf(m, "lang");
        t.width = intOf(m, "demux-w");
        t.height = intOf(m, "demux-h");
        t.fps = realOf(m, "demux-fps");
        t.selected = m.value(QStringLiteral("selected")).toBool();
        // Tracks keep the node's order within their list; an entry of another type is dropped.
        if (t.type == QLatin1String("video"))
            out.video << t;
        else if (t.type == QLatin1String("audio"))
            out.audio << t;
        else if (t.type == QLatin1String("sub"))
            out.subtitle << t;
    }
    return out;
}

VideoParams videoParamsFromNode(const QVariant &node)
{
    // An invalid node, as sent for an unavailable property, gives an empty map and so a result
    // equal to a default VideoParams.
    const QVariantMap m = node.toMap();
    VideoParams p;
    p.pixelFormat = textOf(m, "pixelformat");
    p.hwPixelFormat = textOf(m, "hw-pixelformat");
    p.width = intOf(m, "w");
    p.height = intOf(m, "h");
    p.displayWidth = intOf(m, "dw");
    p.displayHeight = intOf(m, "dh");
    p.aspect = realOf(m, "aspect");
    p.rotate = intOf(m, "rotate");
    return p;
}

// Fixed notation never yields an exponent: 1234567.8 with 3 decimals gives "1234567.800".
QString formatReal(double value, int decimals)
{
    // QString::number ignores the locale, unlike printf under a changed LC_NUMERIC.
    return QString::number(value, 'f', decimals);
}

} // namespace tavik::media
