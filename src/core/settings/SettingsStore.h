#pragma once

#include "settings/FileWorkQueue.h"
#include "settings/PlayerPreferences.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavik {

// What the close button does, and whether the viewer already chose it.
struct CloseActionChoice {
    QString action = QStringLiteral("exit");
    bool confirmed = false;

    bool operator==(const CloseActionChoice &) const = default;
};

// Cached access to "player_settings.json". Call from the main thread only.
// Loads never fail: each gives its default when the file cannot be read.
// Saves set their cache at once, then queue a read-modify-write of the whole
// file on one serial chain run by a worker thread; members the program does
// not know are kept. A save completes when its change is on disk and fails,
// alone, with its own failure.
class SettingsStore {
public:
    static SettingsStore &instance();

    QCoro::Task<QString> loadPreferredQuality();
    QCoro::Task<double> loadHeaderOpacity();
    // The same value, but a file that cannot be read, or a stored value that
    // is no number, fails (the shell reports it) instead of reading as 0.0.
    QCoro::Task<double> loadHeaderOpacityChecked();
    QCoro::Task<CloseActionChoice> loadCloseAction();
    QCoro::Task<EnhanceMode> loadEnhanceMode();
    QCoro::Task<FrameInterpolationMode> loadFrameInterpolationMode();
    QCoro::Task<PlayerSettings> loadPlayerSettings();
    QCoro::Task<IntroSkipSetting> loadIntroSkip(QString seriesKey);

    QCoro::Task<> savePreferredQuality(QString label);
    QCoro::Task<> saveHeaderOpacity(double value);
    QCoro::Task<> saveCloseAction(QString action);
    QCoro::Task<> saveVolume(double value);
    QCoro::Task<> savePlaybackSpeed(double value);
    QCoro::Task<> saveEnhanceMode(EnhanceMode mode);
    QCoro::Task<> saveVideoDecodeMode(VideoDecodeMode mode);
    QCoro::Task<> saveHardwareDecodePromptDismissed(bool value);
    QCoro::Task<> saveDecodeGuideShownOnce(bool value);
    QCoro::Task<> saveDanmakuEnabled(bool value);
    QCoro::Task<> saveDanmakuDisplay(DanmakuDisplaySettings settings);
    QCoro::Task<> saveIntroSkip(QString seriesKey, IntroSkipSetting setting);

    // One change of the file's object, queued behind every earlier change.
    // `change` runs on the chain's worker thread; what it throws fails this
    // call only.
    using Change = std::function<void(SettingsObject &)>;
    QCoro::Task<> updateSettingsFile(Change change);

    // Set by the last settings load or decode-mode save of this run; none before.
    std::optional<VideoDecodeMode> cachedVideoDecodeMode() const { return m_cachedVideoDecodeMode; }
    std::optional<bool> cachedVideoCompatibilityMode() const { return m_cachedVideoCompatibilityMode; }

    // Waits at most `budget` for queued changes; true when all are written.
    bool drain(std::chrono::milliseconds budget);

    // Tests: forget the caches and the legacy check, as in a new run.
    void resetForTest();

private:
    SettingsStore();

    QCoro::Task<SettingsObject> readSettings();
    // The cached value, else `read` of the file's object, cached; `fallback`
    // (not cached) when the file cannot be read.
    template <typename T, typename Read>
    QCoro::Task<T> loadCached(std::optional<T> &cache, Read read, T fallback);

    FileWorkQueue m_chain{1};
    FileWorkQueue m_reads{2};

    std::optional<QString> m_cachedPreferredQuality;
    std::optional<double> m_cachedHeaderOpacity;
    std::optional<CloseActionChoice> m_cachedCloseAction;
    std::optional<EnhanceMode> m_cachedEnhanceMode;
    std::optional<FrameInterpolationMode> m_cachedFrameInterpolationMode;
    std::optional<VideoDecodeMode> m_cachedVideoDecodeMode;
    std::optional<bool> m_cachedVideoCompatibilityMode;
    QHash<QString, IntroSkipSetting> m_introSkipCache;
    // Saves of the enhancement and of the decode mode so far: a settings load
    // leaves the caches a save set while it read.
    int m_enhanceSaves = 0;
    int m_decodeSaves = 0;
};

// For a caller that does not wait for a save: a failure is not lost but
// written to the crash log as the zone's error.
void saveInBackground(QCoro::Task<> save);

} // namespace tavik
