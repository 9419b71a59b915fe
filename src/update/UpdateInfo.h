#pragma once

#include <QString>
#include <optional>

namespace tavik {

// The parsed update feed: what the newest version is and where its
// installer lives. Every text is trimmed when read.
struct UpdateInfo {
    QString version;
    QString releaseNotes;
    QString downloadUrl;
    QString currentVersion = QStringLiteral("0.0.0");
    QString releaseDate;
    std::optional<qint64> size;
    QString sha512; // Base64 of the installer's SHA-512 digest

    bool hasUpdate() const;
    // The same info when the trimmed notes are empty, else a copy with them.
    UpdateInfo withReleaseNotes(const QString &notes) const;
    UpdateInfo withCurrentVersion(const QString &version) const;

    bool operator==(const UpdateInfo &) const = default;
};

// Whether the feed's version is newer than the running one: dotted integer
// pieces compared in order (missing pieces are 0), then the build number
// after "+".
bool isUpdateNewer(const QString &feedVersion, const QString &runningVersion);

// The running version with its build number ("1.4.2+35"), "0.0.0" when
// unknown.
QString currentAppVersion();

} // namespace tavik
