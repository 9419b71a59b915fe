#pragma once

#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

namespace tavik {

// What the watch page hands to the player view once it has settled the
// episode.
struct PlayRequest {
    QString videoId;
    qint64 channelId = 0;
    QString line;
    // The episode's name on the service ("第12集").
    QString part;
    QString title;
    // Where to resume, in whole seconds.
    qint64 startSeconds = 0;

    bool operator==(const PlayRequest &) const = default;
};

// The player view's configuration; a rebuild with a new one reaches
// PlayerViewState::handleViewUpdate.
struct PlayerViewConfig {
    // Absent until the watch page has settled the episode.
    std::optional<PlayRequest> request;
    // Goes to the next episode; absent when there is none.
    std::function<void()> nextPart;
    // Every new whole second of playback above 0.
    std::function<void(qint64 seconds)> positionChanged;
    // The display size of the video once both sides are above 0.
    std::function<void(QSizeF size)> videoSizeChanged;
};

// The key of the current open when there is no request.
inline const QString kProbeDefaultKey = QStringLiteral("probe-default");

// Video id, line and episode joined with "|", untrimmed: the base of every
// open key.
QString playRequestKey(const PlayRequest &request);
// None without a request.
std::optional<QString> playRequestKey(const std::optional<PlayRequest> &request);
// The series key of the request (intro skipping is kept per series):
// "video:" with the trimmed video id, else "playback:" with the request key;
// "probe-default" without a request.
QString probeKeyOf(const std::optional<PlayRequest> &request);
// The open key of a reopen that has not opened yet.
QString reopenPendingKey(const std::optional<PlayRequest> &request, int openSequenceNumber);

} // namespace tavik
