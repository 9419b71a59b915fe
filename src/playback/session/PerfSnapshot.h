#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tavik {

struct SessionContext;

namespace media {
class MediaPlayer;
}

// The libmpv properties of the performance snapshot, in the order written.
const QStringList &perfSnapshotProperties();

// The property's text as an integer; none when the read fails or it does not parse.
QCoro::Task<std::optional<qint64>> readIntProperty(std::shared_ptr<media::MediaPlayer> player, QString name);
// "container-fps" as a real; none when the read fails or it does not parse.
QCoro::Task<std::optional<double>> readContainerFps(std::shared_ptr<media::MediaPlayer> player);
// The property's text, or "ERR:" and the error with its runs of white space made one blank.
QCoro::Task<QString> readSnapshotProperty(std::shared_ptr<media::MediaPlayer> player, QString name);

// One "PERF_SNAPSHOT reason=..." line of the session's player and video
// output, once the player is ready (10 s for each of the output's steps).
// Never throws: a failure writes "PERF_SNAPSHOT_ERROR ..." and "PERF_SNAPSHOT_STACK ...".
QCoro::Task<void> writePerfSnapshot(std::weak_ptr<SessionContext> context, QString reason);

} // namespace tavik
