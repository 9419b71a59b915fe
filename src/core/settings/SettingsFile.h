#pragma once

#include "error/AppError.h"
#include "settings/PlayerPreferences.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>

namespace tavik {

// The program writes a few kilobytes; a settings file larger than this is
// read as malformed, without being read into memory.
inline constexpr qint64 kMaxSettingsFileBytes = 1048576;

// "player_settings.json" in the data folder of the logs.
QString settingsFilePath();
// "player_settings.json" beside the running executable (the current folder
// when the executable's path is unknown).
QString legacySettingsPath();

// The settings file itself: blocking access, safe from any thread. The store
// calls it from its worker threads only.
class SettingsFile {
public:
    static SettingsFile &instance();

    // The file's path; the first call of the run removes the temporary files
    // that earlier runs killed while saving left beside it, and copies the
    // legacy file in when there is no settings file yet. Calls made meanwhile
    // wait for it.
    QString resolve();
    // The file's object; missing, empty or non-object content reads as an
    // empty object. Throws AppError when the file cannot be read (a link, a
    // folder or anything but a plain file in its place counts as unreadable)
    // or is malformed: not valid JSON, over kMaxSettingsFileBytes or nested
    // deeper than any reply the program accepts (written once to app.log).
    SettingsObject read();
    // Replaces the file's content atomically: a temporary file beside it is
    // written, flushed to disk and renamed over it (over a link in its place,
    // never through it). Throws AppError.
    void write(const SettingsObject &settings);

    // Two-space indentation, no final line break, reals with a fraction.
    static QByteArray serialize(const SettingsObject &settings);

    // Tests: a fresh run, and a legacy file somewhere else than beside the
    // test executable (empty restores the real one).
    void resetForTest();
    void setLegacyPathForTest(const QString &path);

private:
    void removeLeftoverTemporaries(const QString &target);
    void migrateLegacySettings(const QString &target);
    AppError malformed(const QString &reason);

    std::mutex m_resolveMutex;
    bool m_legacyChecked = false;
    QString m_legacyOverride;
    std::atomic<bool> m_malformedLogged{false};
};

} // namespace tavik
