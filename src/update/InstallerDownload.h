#pragma once

#include "UpdateInfo.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavik {

// Limits and place of one installer download.
struct DownloadOptions {
    static constexpr qint64 kMaxInstallerBytes = 536870912; // 512 MiB
    std::chrono::milliseconds responseLimit{20000};
    std::chrono::milliseconds idleLimit{25000};
    // The updater's folder; empty: its own folder under the temporary folder.
    QString folder;
};

using DownloadProgress = std::function<void(qint64 received, std::optional<qint64> total)>;

// The updater's folder: created private to the user (0700), and refused when
// it is a link or not a folder of ours.
QString updateFolder(const QString &wanted = {});

// Deletes the files of the downloads still running; the end of the program
// runs it, so no partial installer outlives the program.
void deleteUnfinishedDownloads();

// Deletes the ".download" files left in the updater's folder by a download
// that never finished (the program was killed or crashed), except those still
// being written by this or another running instance of the program.
void removeUnfinishedDownloads(const QString &folder = {});

// The installer's file name: the address's last path segment, else
// "tavik-update-<version>.exe"; characters Windows forbids become "_", and a
// name that could leave the folder or name a device gives the fallback.
QString installerFileName(const UpdateInfo &info);

// Downloads, checks size and SHA-512, and returns the final file. Every
// failed check deletes what was written, and so does the end of the
// program (or of the task) while the download runs.
QCoro::Task<QString> downloadUpdate(UpdateInfo info, DownloadProgress onProgress, DownloadOptions options = {});

} // namespace tavik
