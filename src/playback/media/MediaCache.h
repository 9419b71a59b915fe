#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tavik::platform {
class SystemMemory;
}

namespace tavik::media {

// The demuxer cache budget for a machine with `totalBytes` of memory:
// 32 MiB below 4 GiB, 64 MiB below 8 GiB, else (or unknown) 128 MiB.
qint64 mediaCacheBudgetFor(std::optional<quint64> totalBytes);
qint64 computeMediaCacheBudget(const platform::SystemMemory &memory);
// The process-wide budget, computed once on first use.
qint64 mediaCacheBudget();

// "tavik-norrow-cache" in the temporary folder.
QString mediaCacheDirPath();
// Makes the directory the user's own (platform::ownPrivateFolder: private,
// never a link or another user's; else a fresh private one beside it),
// starts pruning it without waiting and returns its path. Throws when no
// folder could be had.
QString prepareMediaCacheDir();
// Deletes the files (not folders) of `dir` last modified more than 48 hours
// ago. Runs off the main thread; never fails.
QCoro::Task<void> pruneMediaCache(QString dir);

} // namespace tavik::media
