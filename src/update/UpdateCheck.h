#pragma once

#include "FeedParser.h"
#include "UpdateInfo.h"
#include "models/JsonReaders.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace tavik {

class AppService;

// The feed's limits: 12 s for the whole fetch, 1 MiB of body.
struct FeedLimits {
    std::chrono::milliseconds total{12000};
    qint64 maxBytes = 1048576;
};

struct FeedResponse {
    int status = 0;
    QByteArray body;
};

// The feed address built into this build; empty unless configured.
QString builtInFeedUrl();

// GET of the feed through a fresh client that follows no redirect; a body
// over the limit (declared or received) fails with "更新源内容过大".
QCoro::Task<FeedResponse> fetchLimitedBody(QUrl url, FeedLimits limits = {});

// Fetches and reads the feed at `feedUrl` (HTTPS only, status 200, strict
// UTF-8); the result has a version.
QCoro::Task<UpdateInfo> fetchUpdateFeed(QString feedUrl, FeedLimits limits = {});

// Reads a fetched feed's body on the updater's reader thread, never on the
// caller's; `reader` is readUpdateFeed unless a test hands in its own.
using FeedReader = std::function<UpdateInfo(const QString &feedUrl, const QByteArray &body)>;
QCoro::Task<UpdateInfo> readUpdateFeedOffThread(QString feedUrl, QByteArray body, FeedReader reader = readUpdateFeed);

// What the check needs from the rest of the program; tests hand in their own.
struct UpdateCheckSources {
    QString builtInFeedUrl;
    std::function<QCoro::Task<Json>()> fetchUpdateConfig;
    std::function<QString()> currentVersion;
    FeedLimits limits;
    // Runs first: the program's own check deletes partial installers that an
    // earlier run left behind.
    std::function<void()> removeLeftovers;

    static UpdateCheckSources fromService(AppService &service);
};

// The newest version the feed names, with the running version filled in.
QCoro::Task<UpdateInfo> checkForUpdate(UpdateCheckSources sources);
QCoro::Task<UpdateInfo> checkForUpdate(AppService &service);

// The header's quiet check: whether an update exists, false after any
// failure. Nothing is shown or logged.
QCoro::Task<bool> runSilentUpdateCheck(AppService &service);

} // namespace tavik
