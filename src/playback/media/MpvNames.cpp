/*
 * Holds the one list of versioned names, built on the first call and returned by reference after
 * that.
 */
#include "MpvNames.h"

namespace tavik::media::mpv {

const QList<VersionedName> &versionedNames()
{
    static const QList<VersionedName> names = {
        {displayFpsOverride, {displayFpsOverride, QStringLiteral("override-display-fps")}},
        {demuxerCacheDir, {demuxerCacheDir, QStringLiteral("cache-dir")}},
    };
    return names;
}

} // namespace tavik::media::mpv
