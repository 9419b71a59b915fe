/*
 * Keeps single settings in memory in front of one JSON file. A load answers from its cache or
 * reads the file on m_reads and converts the member it wants; loadPlayerSettings rereads every
 * time and refreshes caches the other loads use. A save fixes its value, sets a cache if it has
 * one, and gives updateSettingsFile a lambda that edits the file's object on m_chain. That chain
 * runs one read-modify-write at a time, so two saves cannot drop each other's members. The caches
 * have no lock: the lambdas sent to workers capture copies and leave the caches to the calling
 * thread.
 */
#include "settings/SettingsStore.h"

#include "error/AppError.h"
#include "models/PlayInfo.h"
#include "settings/SaveFailureNotice.h"
#include "settings/SettingsFile.h"
#include "startup/AppExit.h"
#include "startup/ErrorHooks.h"

#include <qcoro/qcorofuture.h>

namespace tavik {

using Json = nlohmann::ordered_json;

namespace {

// Only the exact string "minimize" minimizes; a missing member, a number or another word means
// "exit".
QString closeActionOf(const Json &value)
{
    // The type test comes first because get<std::string>() throws on a value that is not a string.
    if (value.is_string() && value.get<std::string>() == "minimize")
        return QStringLiteral("minimize");
    return QStringLiteral("exit");
}

// Reads and writes the file for one change; runs on the chain's thread.
void applyChange(const SettingsStore::Change &change)
{
    SettingsFile &file = SettingsFile::instance();
    // Read afresh inside the step, so the object already holds what the step before it wrote.
    SettingsObject settings = file.read();
    try {
        // If this throws, the write below is not reached and the file stays as it was.
        change(settings);
    } catch (const AppError &) {
        throw;
    } catch (const std::exception &e) {
        // Wrapped because updateSettingsFile reports only an AppError to SaveFailureNotice.
        throw AppError(QStringLiteral("设置保存失败"), QString::fromUtf8(e.what()));
    }
    file.write(settings);
}

// A load keeps the first value it learns; a save made while the load was
// reading is newer than what the load read.
template <typename T>
const T &cacheIfUnset(std::optional<T> &cache, T value)
{
    if (!cache)
        cache = std::move(value);
    // May differ from `value`: if the file held 0.2 and a save set 0.5 during the read, the caller
    // gets 0.5.
    return *cache;
}

// Takes the task by value, so the coroutine's own frame keeps it alive until the save ends.
QCoro::Task<> reportFailureOf(QCoro::Task<> save)
{
    try {
        co_await save;
    } catch (...) {
        reportZoneError(std::current_exception());
    }
}

} // namespace

// The returned task is dropped at once. A QCoro task starts when called and its frame lives until
// it finishes, so the save and its report still run.
void saveInBackground(QCoro::Task<> save) { reportFailureOf(std::move(save)); }

SettingsStore &SettingsStore::instance()
{
    // Its worker threads serve saves until the process ends; never destroyed.
    static SettingsStore *store = new SettingsStore;
    return *store;
}

SettingsStore::SettingsStore()
{
    // Registered on the first instance() call. Capturing `this` is fine for the whole run because
    // the store is not destroyed.
    AppExit::instance().addDrain([this](std::chrono::milliseconds budget) { return drain(budget); });
}

// Waits for the saves only; a read cut off by the exit loses no data.
bool SettingsStore::drain(std::chrono::milliseconds budget) { return m_chain.waitForDone(budget); }

// Queued work must end before the caches and the file state are cleared, or a late change could
// reach the next test. The two save counters keep their values, since a load only compares them
// for a difference.
void SettingsStore::resetForTest()
{
    m_chain.waitForDone(std::chrono::milliseconds(30000));
    m_reads.waitForDone(std::chrono::milliseconds(30000));
    m_cachedPreferredQuality.reset();
    m_cachedHeaderOpacity.reset();
    m_cachedCloseAction.reset();
    m_cachedEnhanceMode.reset();
    m_cachedFrameInterpolationMode.reset();
    m_cachedVideoDecodeMode.reset();
    m_cachedVideoCompatibilityMode.reset();
    m_introSkipCache.clear();
    SettingsFile::instance().resetForTest();
    SaveFailureNotice::instance().resetForTest();
}

// Runs beside the save chain and does not wait for it, so the result may lack a change that is
// still queued. This is why a cache set by a save wins over what a load read.
QCoro::Task<SettingsObject> SettingsStore::readSettings()
{
    // Named, not a temporary inside the co_await: g++ 12 can destroy such
    // temporaries twice.
    QFuture<SettingsObject> read = m_reads.run([] { return SettingsFile::instance().read(); });
    co_return co_await read;
}

// The body runs up to its first co_await during the call itself, so the change is in the queue
// even if the caller drops the task.
QCoro::Task<> SettingsStore::updateSettingsFile(Change change)
{
    // Queued now, at the call, so changes keep the order of their calls.
    QFuture<void> step = m_chain.run([change = std::move(change)] { applyChange(change); });
    try {
        co_await step;
    } catch (const AppError &e) {
        // Every save passes here, whoever waits for it (or nobody).
        SaveFailureNotice::instance().report(e);
        // Thrown on so that a caller who awaits the save learns of the failure as well.
        throw;
    }
}

// ---- loads ----

template <typename T, typename Read>
QCoro::Task<T> SettingsStore::loadCached(std::optional<T> &cache, Read read, T fallback)
{
    if (cache)
        co_return *cache;
    try {
        // Held in a local for the same reason as the future in readSettings.
        auto readSettingsTask = readSettings();
        const SettingsObject settings = co_await readSettingsTask;
        // The cache is looked at again here, because a save may have filled it during the
        // co_await.
        co_return cacheIfUnset(cache, read(settings));
    } catch (...) {
        // Also catches what `read` throws. The cache stays empty, so the next load tries the file
        // again.
        co_return fallback;
    }
}

QCoro::Task<QString> SettingsStore::loadPreferredQuality()
{
    return loadCached(m_cachedPreferredQuality, [](const SettingsObject &s) {
        const Json &value = settingsMember(s, "preferredQuality");
        // An empty label stands for no preference; savePreferredQuality stores it by erasing the
        // member.
        if (value.is_null())
            return QString();
        // A stored number such as 1080 becomes the text "1080" through dump(). A string must use
        // get, since dump() would keep its quotes.
        return normalizeQualityLabel(QString::fromStdString(
            value.is_string() ? value.get<std::string>() : value.dump()));
    }, QString());
}

QCoro::Task<double> SettingsStore::loadHeaderOpacity()
{
    return loadCached(m_cachedHeaderOpacity, [](const SettingsObject &s) {
        return readFraction(settingsMember(s, "headerOpacity"));
    }, 0.0);
}

QCoro::Task<double> SettingsStore::loadHeaderOpacityChecked()
{
    // The check below runs only while the cache is empty. To see a bad stored value, call this
    // before loadHeaderOpacity, which caches the replacement value.
    if (m_cachedHeaderOpacity)
        co_return *m_cachedHeaderOpacity;
    // No try here: a failed read goes to the caller.
    auto readSettingsTask = readSettings();
    const SettingsObject settings = co_await readSettingsTask;
    const Json &value = settingsMember(settings, "headerOpacity");
    // A null member is no error and takes the default. For a bad value the message quotes at most
    // 80 characters of it.
    if (!value.is_null() && !parseFiniteDouble(value))
        throw AppError(QStringLiteral("顶部栏透明度设置无法读取"),
                       QString::fromStdString(value.dump()).left(80));
    co_return cacheIfUnset(m_cachedHeaderOpacity, readFraction(value));
}

QCoro::Task<CloseActionChoice> SettingsStore::loadCloseAction()
{
    return loadCached(m_cachedCloseAction, [](const SettingsObject &s) {
        const Json &confirmed = settingsMember(s, "closeActionConfirmed");
        // Only a JSON true confirms the choice; 1 or "true" counts as not confirmed.
        return CloseActionChoice{closeActionOf(settingsMember(s, "closeAction")),
                                 confirmed.is_boolean() && confirmed.get<bool>()};
    }, CloseActionChoice{});
}

QCoro::Task<EnhanceMode> SettingsStore::loadEnhanceMode()
{
    return loadCached(m_cachedEnhanceMode, [](const SettingsObject &s) {
        return parseEnhanceMode(settingsMember(s, "enhanceMode"));
    }, EnhanceMode::Off);
}

QCoro::Task<FrameInterpolationMode> SettingsStore::loadFrameInterpolationMode()
{
    return loadCached(m_cachedFrameInterpolationMode, [](const SettingsObject &s) {
        return parseFrameInterpolationMode(settingsMember(s, "frameInterpolationMode"));
    }, FrameInterpolationMode::Off);
}

QCoro::Task<PlayerSettings> SettingsStore::loadPlayerSettings()
{
    try {
        // A save made while the file is read is newer than what the read finds.
        const int enhanceSaves = m_enhanceSaves;
        const int decodeSaves = m_decodeSaves;
        auto readSettingsTask = readSettings();
        const SettingsObject settings = co_await readSettingsTask;
        const PlayerSettings out = readPlayerSettings(settings);
        // This load replaces a filled cache, so an empty cache cannot show whether a save came in
        // between; the count can. With 3 before the read and 4 after it, the saved mode stays.
        if (m_enhanceSaves == enhanceSaves)
            m_cachedEnhanceMode = out.enhanceMode;
        // Needs no count, because no save method here sets this cache.
        m_cachedFrameInterpolationMode = out.frameInterpolationMode;
        // One count guards both values, since saveVideoDecodeMode sets them as a pair.
        if (m_decodeSaves == decodeSaves) {
            m_cachedVideoDecodeMode = out.videoDecodeMode;
            m_cachedVideoCompatibilityMode = out.videoCompatibilityMode;
        }
        co_return out;
    } catch (...) {
        // The caches keep what they had before the failed read.
        co_return PlayerSettings{};
    }
}

QCoro::Task<IntroSkipSetting> SettingsStore::loadIntroSkip(QString seriesKey)
{
    // The iterator is not kept across the co_await below, where an insert could invalidate it.
    if (const auto it = m_introSkipCache.constFind(seriesKey); it != m_introSkipCache.constEnd())
        co_return *it;
    try {
        auto readSettingsTask = readSettings();
        const SettingsObject settings = co_await readSettingsTask;
        const Json &all = settingsMember(settings, "introSkip");
        // This default is not cached, so the next call for the series reads the file again.
        if (!all.is_object())
            co_return IntroSkipSetting{};
        const auto found = all.find(seriesKey.toStdString());
        if (found == all.end() || found->is_null())
            co_return IntroSkipSetting{};
        // A save for this series may have arrived during the read; its value is newer than the one
        // found.
        if (const auto it = m_introSkipCache.constFind(seriesKey); it != m_introSkipCache.constEnd())
            co_return *it;
        const IntroSkipSetting setting = parseIntroSkip(*found);
        m_introSkipCache.insert(seriesKey, setting);
        co_return setting;
    } catch (...) {
        co_return IntroSkipSetting{};
    }
}

// ---- saves ----

QCoro::Task<> SettingsStore::savePreferredQuality(QString label)
{
    const QString normalized = normalizeQualityLabel(label);
    // Set before the file is written, so a load right after this call sees the new label. A failed
    // write does not undo it.
    m_cachedPreferredQuality = normalized;
    // Captured by value, because the lambda runs on the worker after this function has returned.
    return updateSettingsFile([normalized](SettingsObject &s) {
        if (normalized.isEmpty())
            s.erase("preferredQuality");
        else
            s["preferredQuality"] = normalized.toStdString();
    });
}

QCoro::Task<> SettingsStore::saveHeaderOpacity(double value)
{
    // Goes through Json so that a saved value meets the same rules as a loaded one.
    const double opacity = readFraction(Json(value));
    m_cachedHeaderOpacity = opacity;
    return updateSettingsFile([opacity](SettingsObject &s) { s["headerOpacity"] = opacity; });
}

QCoro::Task<> SettingsStore::saveCloseAction(QString action)
{
    const QString chosen = action == QLatin1String("minimize") ? action : QStringLiteral("exit");
    // Any save counts as the viewer's choice, "exit" included.
    m_cachedCloseAction = CloseActionChoice{chosen, true};
    return updateSettingsFile([chosen](SettingsObject &s) {
        // Both members change in one step, so no other queued change comes between them.
        s["closeAction"] = chosen.toStdString();
        s["closeActionConfirmed"] = true;
    });
}

QCoro::Task<> SettingsStore::saveVolume(double value)
{
    // Volume and speed have no cache here; the parsed value goes to the file only.
    const double volume = parseVolume(Json(value));
    return updateSettingsFile([volume](SettingsObject &s) { s["volume"] = volume; });
}

QCoro::Task<> SettingsStore::savePlaybackSpeed(double value)
{
    const double speed = parsePlaybackSpeed(Json(value));
    return updateSettingsFile([speed](SettingsObject &s) { s["playbackSpeed"] = speed; });
}

QCoro::Task<> SettingsStore::saveEnhanceMode(EnhanceMode mode)
{
    m_cachedEnhanceMode = mode;
    // Must rise with every set of the cache, or a loadPlayerSettings already reading would put the
    // old mode back.
    ++m_enhanceSaves;
    const std::string name = enhanceModeName(mode).toStdString();
    return updateSettingsFile([name](SettingsObject &s) { s["enhanceMode"] = name; });
}

QCoro::Task<> SettingsStore::saveVideoDecodeMode(VideoDecodeMode mode)
{
    // Derived from the mode and not set on its own: true for Cpu, false for every other mode.
    const bool compatibility = mode == VideoDecodeMode::Cpu;
    m_cachedVideoDecodeMode = mode;
    m_cachedVideoCompatibilityMode = compatibility;
    ++m_decodeSaves;
    const std::string name = videoDecodeModeName(mode).toStdString();
    return updateSettingsFile([name, compatibility](SettingsObject &s) {
        s["videoDecodeMode"] = name;
        s["videoCompatibilityMode"] = compatibility;
    });
}

QCoro::Task<> SettingsStore::saveHardwareDecodePromptDismissed(bool value)
{
    return updateSettingsFile([value](SettingsObject &s) { s["hardwareDecodePromptDismissed"] = value; });
}

QCoro::Task<> SettingsStore::saveDecodeGuideShownOnce(bool value)
{
    return updateSettingsFile([value](SettingsObject &s) { s["decodeGuideShownOnce"] = value; });
}

QCoro::Task<> SettingsStore::saveDanmakuEnabled(bool value)
{
    return updateSettingsFile([value](SettingsObject &s) { s["dmEnabled"] = value; });
}

QCoro::Task<> SettingsStore::saveDanmakuDisplay(DanmakuDisplaySettings settings)
{
    // The round trip through the parser applies its rules to the caller's values before they are
    // stored.
    const Json normalized = danmakuDisplayToJson(parseDanmakuDisplay(danmakuDisplayToJson(settings)));
    return updateSettingsFile([normalized](SettingsObject &s) { s["danmakuDisplay"] = normalized; });
}

QCoro::Task<> SettingsStore::saveIntroSkip(QString seriesKey, IntroSkipSetting setting)
{
    m_introSkipCache.insert(seriesKey, setting);
    const std::string key = seriesKey.toStdString();
    const Json value = introSkipToJson(setting);
    return updateSettingsFile([key, value](SettingsObject &s) {
        const Json &existing = settingsMember(s, "introSkip");
        // Copies the entries of the other series, so saving "b" beside a stored "a" keeps both. A
        // member that is no object is replaced by a new one.
        Json all = existing.is_object() ? existing : Json::object();
        all[key] = value;
        // Adding a member can move the others in an ordered_json, so `existing` must not be used
        // after this.
        s["introSkip"] = std::move(all);
    });
}

} // namespace tavik
