/*
 * Compares version texts, builds the running version's text and makes changed copies of the feed's
 * info. Both sides of a comparison go through parseVersion, which never rejects a text: whatever
 * does not read as an integer becomes 0. The with... methods leave the original untouched.
 */
#include "UpdateInfo.h"

#include "models/JsonReaders.h"
#include "platform/Paths.h"

#include <QStringList>
#include <vector>

namespace tavik {

namespace {
std::optional<qint64> readVersionInteger(const QString &piece)
{
    if (const auto value = parseIntegerText(QStringView(piece)))
        return qint64(*value);
    return std::nullopt;
}

struct ParsedVersion {
    std::vector<qint64> pieces;
    qint64 build = 0;
};

// "1.4.2+35" gives pieces 1, 4, 2 and build 35; without a "+" the build is 0. Splitting an empty
// text still yields one empty part, so at(0) is valid.
ParsedVersion parseVersion(const QString &version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('+'));
    ParsedVersion parsed;
    if (parts.size() > 1)
        parsed.build = readVersionInteger(parts.at(1)).value_or(0);
    for (const QString &piece : parts.at(0).split(QLatin1Char('.')))
        parsed.pieces.push_back(readVersionInteger(piece).value_or(0));
    return parsed;
}
} // namespace

bool isUpdateNewer(const QString &feedVersion, const QString &runningVersion)
{
    if (feedVersion.trimmed().isEmpty())
        return false;
    const ParsedVersion feed = parseVersion(feedVersion);
    const ParsedVersion running = parseVersion(runningVersion);
    // The shorter version is padded with zeros, so "1.4" equals "1.4.0". Pieces compare as
    // numbers: "1.10" is newer than "1.9".
    const size_t count = std::max(feed.pieces.size(), running.pieces.size());
    for (size_t i = 0; i < count; ++i) {
        const qint64 a = i < feed.pieces.size() ? feed.pieces[i] : 0;
        const qint64 b = i < running.pieces.size() ? running.pieces[i] : 0;
        if (a != b)
            return a > b;
    }
    // Reached only when all pieces match: "1.4.2+36" is newer than "1.4.2+35", and equal builds
    // are no update.
    return feed.build > running.build;
}

bool UpdateInfo::hasUpdate() const { return isUpdateNewer(version, currentVersion); }

UpdateInfo UpdateInfo::withReleaseNotes(const QString &notes) const
{
    const QString trimmed = notes.trimmed();
    if (trimmed.isEmpty())
        return *this;
    UpdateInfo copy = *this;
    copy.releaseNotes = trimmed;
    return copy;
}

UpdateInfo UpdateInfo::withCurrentVersion(const QString &version) const
{
    UpdateInfo copy = *this;
    copy.currentVersion = version;
    return copy;
}

QString currentAppVersion()
{
    try {
        const QString version = platform::applicationVersion().trimmed();
        // The build number is stamped by the build (empty for local builds).
        const QString build = QStringLiteral(TAVIK_BUILD_NUMBER).trimmed();
        // The fallback still takes a build number, so an empty version with build 35 reads
        // "0.0.0+35".
        const QString main = version.isEmpty() ? QStringLiteral("0.0.0") : version;
        return build.isEmpty() ? main : main + QLatin1Char('+') + build;
    } catch (...) {
        return QStringLiteral("0.0.0");
    }
}

} // namespace tavik
