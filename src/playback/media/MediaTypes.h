#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tavik::media {

// How an observed property is reported (libmpv's formats).
enum class PropertyFormat { String, Flag, Int64, Double, Node };

// One libmpv log message; each part trimmed.
struct LogMessage {
    QString prefix;
    QString level;
    QString text;
    bool operator==(const LogMessage &) const = default;
};

// Events of the core, apart from property changes, log messages and hooks.
enum class PlayerEventKind { StartFile, FileLoaded, EndFile, PlaybackRestart, Idle, VideoReconfig, AudioReconfig, Seek, Shutdown };

struct PlayerEvent {
    PlayerEventKind kind = PlayerEventKind::Idle;
    // End of a file only: "eof", "stop", "quit", "error", "redirect" or "unknown",
    // with libmpv's error code and text when the reason is "error".
    QString endReason;
    int errorCode = 0;
    QString errorText;
    bool operator==(const PlayerEvent &) const = default;
};

// HTTP headers of a media item, in their order.
using HttpHeaders = QList<QPair<QString, QString>>;
HttpHeaders headersFromMap(const QMap<QString, QString> &map);
// The "Name: Value" entries handed to libmpv. A name or value holding CR, LF or
// NUL is dropped whole: it would smuggle further headers into the request.
QStringList headerFieldEntries(const HttpHeaders &headers);

// One entry of "track-list".
struct MediaTrack {
    QString type; // "video", "audio", "sub"
    QString id;
    std::optional<QString> codec;
    std::optional<QString> title;
    std::optional<QString> language;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<double> fps;
    bool selected = false;
    bool operator==(const MediaTrack &) const = default;
};

struct TrackList {
    QList<MediaTrack> video;
    QList<MediaTrack> audio;
    QList<MediaTrack> subtitle;
    bool operator==(const TrackList &) const = default;
    // Compact text form for logs.
    QString toText() const;
};
TrackList trackListFromNode(const QVariant &node);

// "video-params"; every field may be missing.
struct VideoParams {
    std::optional<QString> pixelFormat;
    std::optional<QString> hwPixelFormat;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> displayWidth;
    std::optional<int> displayHeight;
    std::optional<double> aspect;
    std::optional<int> rotate;
    bool operator==(const VideoParams &) const = default;
};
VideoParams videoParamsFromNode(const QVariant &node);

// A real as libmpv reads it, without the locale ("12.500" for 12.5 and 3 decimals).
QString formatReal(double value, int decimals);

} // namespace tavik::media

Q_DECLARE_METATYPE(tavik::media::LogMessage)
Q_DECLARE_METATYPE(tavik::media::PlayerEvent)
Q_DECLARE_METATYPE(tavik::media::TrackList)
Q_DECLARE_METATYPE(tavik::media::VideoParams)
