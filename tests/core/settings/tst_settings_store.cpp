/*
 * Tests the settings store against real JSON files in a temporary data folder. Before each test a
 * fresh folder is made and the shared store is reset. The test then seeds the settings file if it
 * needs one, starts save or load tasks, waits for them, and checks the file's bytes, the store's
 * caches or the logs. Saves take effect in the order they were called, and the caches they set are
 * visible before their tasks are awaited, so the order of calls inside a test is part of what it
 * checks.
 */
#include "AwaitTask.h"
#include "SettingsFailure.h"
#include "TempDataDir.h"
#include "error/AppError.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

using namespace tavik;
using Json = nlohmann::ordered_json;

namespace {

// Used both relative to the data folder and as the file name in the legacy folder, so the two
// copies differ only by directory.
const QString kFile = QStringLiteral("player_settings.json");

// Takes the task by value. Tasks can only be moved, so a task held in a variable has to be passed
// with std::move.
template <typename T>
T await(QCoro::Task<T> task)
{
    return test::awaitTask(std::move(task));
}

using test::failureOf;

// Counts matching lines, not matches: a line that holds the part twice still counts once. The
// search is case-sensitive.
int countLines(const QStringList &lines, const QString &part)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const QString &l) { return l.contains(part); }));
}

} // namespace

// Qt Test runs each private slot as a test, except init and cleanup, which run around every test
// and every data row, and the _data slot, which supplies rows to the test it is named after.
class TestSettingsStore : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> m_data;
    // Lives as long as the test object, unlike m_data, so a legacy file written by one test is
    // still there when the next one starts.
    QTemporaryDir m_legacyDir;
    // One instance serves the whole process. Its caches would carry over from test to test without
    // the resets in init and cleanup.
    SettingsStore &store = SettingsStore::instance();

    QByteArray fileBytes() const { return m_data->read(kFile); }

private slots:
    void init()
    {
        m_data = std::make_unique<test::TempDataDir>();
        store.resetForTest();
        // Never the real file beside the test executable, which other tests share.
        SettingsFile::instance().setLegacyPathForTest(m_legacyDir.filePath(kFile));
        // A leftover legacy file would be copied into the next test's empty data folder and change
        // its expected bytes. The result is ignored because usually there is nothing to remove.
        QFile::remove(m_legacyDir.filePath(kFile));
    }
    void cleanup()
    {
        // The store is reset while the data folder object still exists; only then is the folder
        // object destroyed.
        store.resetForTest();
        m_data.reset();
    }

    // The legacy path expected here is beside the executable even though init has set another one:
    // the override affects SettingsFile, not this free function.
    void paths()
    {
        QCOMPARE(settingsFilePath(), m_data->base() + "/tavik-rust/player_settings.json");
        QCOMPARE(legacySettingsPath(),
                 QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(kFile));
    }

    // Every save's change, written byte for byte over a given file.
    void saveWritesExactBytes_data()
    {
        QTest::addColumn<QByteArray>("before");
        // Index into the saves array of saveWritesExactBytes, 0 to 13. Inserting an entry in the
        // middle of that array shifts the meaning of every later row.
        QTest::addColumn<int>("save");
        QTest::addColumn<QByteArray>("after");
        // A null array, not merely an empty one: it tells the test to start with no settings file
        // at all.
        const QByteArray none;
        QTest::newRow("volume 150 clamps") << none << 0 << QByteArray("{\n  \"volume\": 100.0\n}");
        // NaN compares false with everything, so it has no nearest bound to clamp to; the default
        // 75.0 is written instead.
        QTest::newRow("volume NaN gives default") << none << 1 << QByteArray("{\n  \"volume\": 75.0\n}");
        QTest::newRow("speed 0.1 clamps") << none << 2 << QByteArray("{\n  \"playbackSpeed\": 0.5\n}");
        // One save writes two members. The compatibility flag is already in the file and keeps its
        // first place, so the decode mode is appended after it; in the next row, which starts
        // without a file, the decode mode comes first.
        QTest::newRow("decode cpu")
            << QByteArray("{\"videoCompatibilityMode\": false}") << 3
            << QByteArray("{\n  \"videoCompatibilityMode\": true,\n  \"videoDecodeMode\": \"cpu\"\n}");
        QTest::newRow("decode dxva2Copy") << none << 4
            << QByteArray("{\n  \"videoDecodeMode\": \"dxva2Copy\",\n  \"videoCompatibilityMode\": false\n}");
        // The input is " 1080P 高清 ": the outer and the inner spaces go and the letter becomes
        // lower case.
        QTest::newRow("quality normalised") << none << 5
            << QByteArray("{\n  \"preferredQuality\": \"1080p高清\"\n}");
        // A quality of spaces only erases the member rather than storing an empty string; the
        // volume beside it stays.
        QTest::newRow("blank quality removes member")
            << QByteArray("{\"preferredQuality\": \"720p\", \"volume\": 10.0}") << 6
            << QByteArray("{\n  \"volume\": 10.0\n}");
        // The match is case-sensitive: "Minimize" is not "minimize" and falls back to "exit".
        // Either way the choice is marked as confirmed.
        QTest::newRow("close action capital M is exit") << none << 7
            << QByteArray("{\n  \"closeAction\": \"exit\",\n  \"closeActionConfirmed\": true\n}");
        QTest::newRow("close action minimize") << none << 8
            << QByteArray("{\n  \"closeAction\": \"minimize\",\n  \"closeActionConfirmed\": true\n}");
        QTest::newRow("header opacity clamps") << none << 9 << QByteArray("{\n  \"headerOpacity\": 1.0\n}");
        QTest::newRow("enhance") << none << 10 << QByteArray("{\n  \"enhanceMode\": \"efficiency\"\n}");
        // The save is given -3, 70, 40.0, 160, 10 and 31, and 0, 75, 35.0, 150, 25 and 30 are
        // written in that order.
        QTest::newRow("danmaku look normalised") << none << 11
            << QByteArray("{\n  \"danmakuDisplay\": {\n    \"color\": 0,\n    \"areaPercent\": 75,\n"
                          "    \"fontSize\": 35.0,\n    \"speed\": 150,\n    \"opacityPercent\": 25,\n"
                          "    \"fpsLimit\": 30\n  }\n}");
        // The save is for series "b" only. Series "a" and the unrelated member "x" must survive,
        // with "b" added after "a".
        QTest::newRow("intro skip keeps other series")
            << QByteArray(R"({"introSkip": {"a": {"enabled": true, "seconds": 30}}, "x": 1})") << 12
            << QByteArray("{\n  \"introSkip\": {\n    \"a\": {\n      \"enabled\": true,\n      \"seconds\": 30\n"
                          "    },\n    \"b\": {\n      \"enabled\": true,\n      \"seconds\": 120\n    }\n  },\n"
                          "  \"x\": 1\n}");
        // The 5 cannot hold a series, so it is replaced by a new object instead of failing the
        // save.
        QTest::newRow("intro skip over a non-object") << QByteArray(R"({"introSkip": 5})") << 12
            << QByteArray("{\n  \"introSkip\": {\n    \"b\": {\n      \"enabled\": true,\n      \"seconds\": 120\n"
                          "    }\n  }\n}");
        QTest::newRow("flags") << none << 13
            << QByteArray("{\n  \"hardwareDecodePromptDismissed\": true,\n  \"decodeGuideShownOnce\": true,\n"
                          "  \"dmEnabled\": false\n}");
        // Valid JSON whose root is not an object counts as empty settings and is replaced, unlike
        // text that does not parse, which makes the save fail.
        QTest::newRow("array file is replaced") << QByteArray("[1, 2, 3]") << 0
            << QByteArray("{\n  \"volume\": 100.0\n}");
        QTest::newRow("blank file") << QByteArray(" \n\t ") << 2 << QByteArray("{\n  \"playbackSpeed\": 0.5\n}");
    }
    void saveWritesExactBytes()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, save);
        QFETCH(QByteArray, after);
        // Only the null array skips the write, so the row with a blank file does create one.
        if (!before.isNull())
            m_data->write(kFile, before);
        // The entries are functions because a task starts running as soon as it is created. A
        // plain array of tasks would run all the saves on every row.
        const std::function<QCoro::Task<>()> saves[] = {
            [&] { return store.saveVolume(150); },
            [&] { return store.saveVolume(std::nan("")); },
            [&] { return store.savePlaybackSpeed(0.1); },
            [&] { return store.saveVideoDecodeMode(VideoDecodeMode::Cpu); },
            [&] { return store.saveVideoDecodeMode(VideoDecodeMode::Dxva2Copy); },
            [&] { return store.savePreferredQuality(QStringLiteral(" 1080P 高清 ")); },
            [&] { return store.savePreferredQuality(QStringLiteral("   ")); },
            [&] { return store.saveCloseAction(QStringLiteral("Minimize")); },
            [&] { return store.saveCloseAction(QStringLiteral("minimize")); },
            [&] { return store.saveHeaderOpacity(1.7); },
            [&] { return store.saveEnhanceMode(EnhanceMode::Efficiency); },
            [&] {
                return store.saveDanmakuDisplay(DanmakuDisplaySettings{-3, 70, 40.0, 160, 10, 31});
            },
            [&] { return store.saveIntroSkip(QStringLiteral("b"), IntroSkipSetting{true, 120}); },
            [&]() -> QCoro::Task<> {
                // Each flag is saved before the next save starts. The coroutine reaches the store
                // through its lambda object, which must outlive it; the saves array keeps that
                // object alive until failureOf has returned.
                co_await store.saveHardwareDecodePromptDismissed(true);
                co_await store.saveDecodeGuideShownOnce(true);
                co_await store.saveDanmakuEnabled(false);
            },
        };
        // failureOf gives an empty string when the task succeeds, otherwise the error text.
        QCOMPARE(failureOf(saves[save]()), QString());
        QCOMPARE(fileBytes(), after);
    }

    // Saves rewrite the whole file, so members the store does not know must come through with
    // their nesting, order and number kind intact.
    void formatKeepsUnknownMembersAndOrder()
    {
        m_data->write(kFile, R"({"zeta":{"list":[1,2.5,{}],"deep":{"x":"中文"}},"volume":30,)"
                             R"("big":1e20,"tiny":0.1,"whole":75.0,"empty":{},"none":null})");
        // The integer 30 is replaced in its old position by the real 75.0. The speed saved next is
        // new to the file, so it goes last.
        QCOMPARE(failureOf(store.saveVolume(75)), QString());
        QCOMPARE(failureOf(store.savePlaybackSpeed(2)), QString());
        const QByteArray expected = "{\n"
                                    "  \"zeta\": {\n"
                                    "    \"list\": [\n"
                                    "      1,\n"
                                    "      2.5,\n"
                                    "      {}\n"
                                    "    ],\n"
                                    "    \"deep\": {\n"
                                    "      \"x\": \"中文\"\n"
                                    "    }\n"
                                    "  },\n"
                                    "  \"volume\": 75.0,\n"
                                    "  \"big\": 1e+20,\n"
                                    "  \"tiny\": 0.1,\n"
                                    "  \"whole\": 75.0,\n"
                                    "  \"empty\": {},\n"
                                    "  \"none\": null,\n"
                                    "  \"playbackSpeed\": 2.0\n"
                                    "}";
        QCOMPARE(fileBytes(), expected);
        // Reals read back as the same values.
        const Json back = Json::parse(fileBytes().toStdString());
        QCOMPARE(back["big"].get<double>(), 1e20);
        QCOMPARE(back["tiny"].get<double>(), 0.1);
    }

    void removedMemberComesBackAtTheEnd()
    {
        m_data->write(kFile, R"({"preferredQuality":"720p","volume":10.0})");
        // A null string removes the member just as a blank one does. The second save then finds no
        // old position to reuse and appends at the end.
        QCOMPARE(failureOf(store.savePreferredQuality(QString())), QString());
        QCOMPARE(failureOf(store.savePreferredQuality(QStringLiteral("4K"))), QString());
        QCOMPARE(fileBytes(), QByteArray("{\n  \"volume\": 10.0,\n  \"preferredQuality\": \"4k\"\n}"));
    }

    void twoSavesInOneGoKeepBothInOrder()
    {
        std::mutex lock;
        QStringList seen;
        // None of the three tasks is awaited before the next one is started. If each read the file
        // without waiting for the one before, the later write would lose the earlier change.
        auto first = store.saveVolume(40);
        auto second = store.savePlaybackSpeed(1.5);
        // A third change sees both earlier changes already in the file it read.
        auto third = store.updateSettingsFile([&](SettingsObject &s) {
            std::lock_guard g(lock);
            for (auto it = s.begin(); it != s.end(); ++it)
                seen << QString::fromStdString(it.key());
        });
        // seen is read without the lock further down, which is fine only because the third task,
        // whose callback fills it, has been awaited by then.
        QCOMPARE(failureOf(std::move(first)), QString());
        QCOMPARE(failureOf(std::move(second)), QString());
        QCOMPARE(failureOf(std::move(third)), QString());
        QCOMPARE(seen, QStringList({"volume", "playbackSpeed"}));
        QCOMPARE(fileBytes(), QByteArray("{\n  \"volume\": 40.0,\n  \"playbackSpeed\": 1.5\n}"));
    }

    void failingChangeFailsOnlyItsCaller()
    {
        auto before = store.saveVolume(20);
        auto failing = store.updateSettingsFile([](SettingsObject &s) {
            // Set before the throw on purpose: "half" must not show up in the final file, so a
            // change that fails midway is discarded as a whole.
            s["half"] = true;
            throw AppError(QStringLiteral("改不了"), QStringLiteral("test"));
        });
        // at() throws the JSON library's own exception for a missing key. The caller gets it as a
        // save failure with the store's prefix, while the AppError above keeps its own text.
        auto notAppError = store.updateSettingsFile([](SettingsObject &s) { s.at("missing"); });
        auto after = store.saveDanmakuEnabled(false);
        QCOMPARE(failureOf(std::move(before)), QString());
        QCOMPARE(failureOf(std::move(failing)), QStringLiteral("改不了: test"));
        QVERIFY(failureOf(std::move(notAppError)).startsWith(QStringLiteral("设置保存失败: ")));
        QCOMPARE(failureOf(std::move(after)), QString());
        QCOMPARE(fileBytes(), QByteArray("{\n  \"volume\": 20.0,\n  \"dmEnabled\": false\n}"));
    }

    // Saves fail and loads fall back to defaults, but the user's text stays as it was so that it
    // can still be repaired by hand.
    void malformedFileIsNeverOverwritten()
    {
        const QByteArray broken = "{\"volume\": 50, \"keep\": \"mine\",";
        m_data->write(kFile, broken);
        QVERIFY(!failureOf(store.saveVolume(10)).isEmpty());
        QVERIFY(!failureOf(store.saveIntroSkip(QStringLiteral("s"), IntroSkipSetting{true, 5})).isEmpty());
        QCOMPARE(await(store.loadPlayerSettings()), PlayerSettings{});
        QCOMPARE(await(store.loadHeaderOpacity()), 0.0);
        QCOMPARE(fileBytes(), broken);
        // Two saves and two loads have met the broken file by now, yet it is logged just once.
        QCOMPARE(countLines(m_data->lines(QStringLiteral("app.log")), "SETTINGS file.invalidJson"), 1);
        // Defaults of a broken file are not cached: once repaired, it is read.
        m_data->write(kFile, R"({"headerOpacity": 0.25})");
        QCOMPARE(await(store.loadHeaderOpacity()), 0.25);
        QCOMPARE(failureOf(store.saveVolume(10)), QString());
        QCOMPARE(fileBytes(), QByteArray("{\n  \"headerOpacity\": 0.25,\n  \"volume\": 10.0\n}"));
    }

    void numberOutOfRangeCountsAsMalformed()
    {
        // 1e400 is beyond the largest double, about 1.8e308, so the parser rejects the file
        // although its syntax is valid.
        m_data->write(kFile, "{\"volume\": 1e400}");
        QVERIFY(!failureOf(store.saveVolume(10)).isEmpty());
        QCOMPARE(fileBytes(), QByteArray("{\"volume\": 1e400}"));
    }

    void writeFailureFailsTheSaveButKeepsTheCache()
    {
        // The data folder is a plain file, so nothing can be created in it.
        QDir().mkpath(m_data->base());
        QFile blocker(m_data->dataDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(failureOf(store.saveEnhanceMode(EnhanceMode::Quality)).startsWith(QStringLiteral("设置保存失败")));
        // No file could be written, so this value can only come from the cache, which keeps the
        // new mode even though its save failed.
        QCOMPARE(await(store.loadEnhanceMode()), EnhanceMode::Quality);
        QVERIFY(!failureOf(store.saveVolume(30)).isEmpty());
    }

    void unreadableFileFailsSaves()
    {
        // A folder with the settings file's name exists but cannot be read as a file. That must
        // fail the save rather than count as a missing file, while a load still gives the default.
        QVERIFY(QDir().mkpath(m_data->file(kFile)));
        QVERIFY(failureOf(store.saveVolume(30)).startsWith(QStringLiteral("设置文件无法读取")));
        QCOMPARE(await(store.loadPreferredQuality()), QString());
    }

    void loadsReadRulesAndCache()
    {
        // Nearly every value here is off in some way. The text "true" does not count as confirmed,
        // yet the text "1" does turn compatibility mode on; an opacity of -1 becomes 0.0, and 0
        // seconds becomes 90.
        m_data->write(kFile, R"({"closeAction": "Minimize", "closeActionConfirmed": "true",
            "preferredQuality": " 1080P ", "enhanceMode": "quality", "headerOpacity": -1,
            "videoDecodeMode": "dxva2", "videoCompatibilityMode": "1",
            "introSkip": {"a": {"enabled": true, "seconds": 0}, "n": null}})");
        // The file already names a mode, but the cached getters do not read it: they stay empty
        // until a settings load or a save fills them.
        QVERIFY(!store.cachedVideoDecodeMode());
        QVERIFY(!store.cachedVideoCompatibilityMode());
        QCOMPARE(await(store.loadCloseAction()), (CloseActionChoice{"exit", false}));
        QCOMPARE(await(store.loadPreferredQuality()), QStringLiteral("1080p"));
        QCOMPARE(await(store.loadEnhanceMode()), EnhanceMode::Quality);
        QCOMPARE(await(store.loadHeaderOpacity()), 0.0);
        QCOMPARE(await(store.loadFrameInterpolationMode()), FrameInterpolationMode::Off);
        QCOMPARE(await(store.loadIntroSkip(QStringLiteral("a"))), (IntroSkipSetting{true, 90}));
        QCOMPARE(await(store.loadIntroSkip(QStringLiteral("n"))), IntroSkipSetting{});
        // A series with no entry gives the default, and that default is not cached, which matters
        // when "gone" appears in the second file below.
        QCOMPARE(await(store.loadIntroSkip(QStringLiteral("gone"))), IntroSkipSetting{});
        const PlayerSettings loaded = await(store.loadPlayerSettings());
        QCOMPARE(loaded.videoDecodeMode, VideoDecodeMode::Dxva2);
        QCOMPARE(store.cachedVideoDecodeMode(), VideoDecodeMode::Dxva2);
        QCOMPARE(store.cachedVideoCompatibilityMode(), true);

        // Caches are never invalidated; uncached keys are read again.
        m_data->write(kFile, R"({"closeAction": "minimize", "closeActionConfirmed": true,
            "preferredQuality": "4k", "enhanceMode": "max", "headerOpacity": 0.5,
            "introSkip": {"a": {"enabled": false, "seconds": 10}, "gone": {"seconds": 20}}})");
        QCOMPARE(await(store.loadCloseAction()), (CloseActionChoice{"exit", false}));
        QCOMPARE(await(store.loadPreferredQuality()), QStringLiteral("1080p"));
        QCOMPARE(await(store.loadEnhanceMode()), EnhanceMode::Quality);
        QCOMPARE(await(store.loadHeaderOpacity()), 0.0);
        QCOMPARE(await(store.loadIntroSkip(QStringLiteral("a"))), (IntroSkipSetting{true, 90}));
        // Read fresh, since the earlier load found nothing to cache. Series "a" was found then, so
        // it keeps 90 seconds although the file now says 10.
        QCOMPARE(await(store.loadIntroSkip(QStringLiteral("gone"))), (IntroSkipSetting{false, 20}));
        QCOMPARE(await(store.loadPlayerSettings()).enhanceMode, EnhanceMode::Max);
        // The settings load sets the caches from what it read.
        QCOMPARE(await(store.loadEnhanceMode()), EnhanceMode::Max);
        // The second file names no decode mode, so the load replaces the cached Dxva2 and true
        // with the defaults Auto and false.
        QCOMPARE(store.cachedVideoDecodeMode(), VideoDecodeMode::Auto);
        QCOMPARE(store.cachedVideoCompatibilityMode(), false);
    }

    // A save made while a settings load reads the file is newer than what the
    // load finds: its caches stay.
    void saveDuringALoadKeepsItsCache()
    {
        m_data->write(kFile, R"({"enhanceMode": "max", "videoDecodeMode": "gpu", "frameInterpolationMode": "off"})");
        // The load must start before the two saves and be awaited after they are called; otherwise
        // no save would fall inside it.
        auto loading = store.loadPlayerSettings();
        auto enhance = store.saveEnhanceMode(EnhanceMode::Efficiency);
        auto decode = store.saveVideoDecodeMode(VideoDecodeMode::Cpu);
        await(std::move(loading));
        QCOMPARE(await(store.loadEnhanceMode()), EnhanceMode::Efficiency);
        QCOMPARE(store.cachedVideoDecodeMode(), VideoDecodeMode::Cpu);
        // Saving the Cpu mode also sets this flag, so it needs the same protection from the load
        // as the mode itself.
        QCOMPARE(store.cachedVideoCompatibilityMode(), true);
        QCOMPARE(failureOf(std::move(enhance)), QString());
        QCOMPARE(failureOf(std::move(decode)), QString());
    }

    void savesSetTheirCacheAtOnce()
    {
        // The three tasks are held and awaited only after the cache checks, so those checks cannot
        // depend on a finished write.
        auto pending = store.saveVideoDecodeMode(VideoDecodeMode::Cpu);
        auto close = store.saveCloseAction(QStringLiteral("minimize"));
        auto skip = store.saveIntroSkip(QStringLiteral("k"), IntroSkipSetting{true, 33});
        QCOMPARE(store.cachedVideoDecodeMode(), VideoDecodeMode::Cpu);
        QCOMPARE(store.cachedVideoCompatibilityMode(), true);
        QCOMPARE(await(store.loadCloseAction()), (CloseActionChoice{"minimize", true}));
        QCOMPARE(await(store.loadIntroSkip(QStringLiteral("k"))), (IntroSkipSetting{true, 33}));
        QCOMPARE(failureOf(std::move(pending)), QString());
        QCOMPARE(failureOf(std::move(close)), QString());
        QCOMPARE(failureOf(std::move(skip)), QString());
        // A load that finishes after a save does not put the older file value back.
        QCOMPARE(await(store.loadPlayerSettings()).videoDecodeMode, VideoDecodeMode::Cpu);
        QCOMPARE(store.cachedVideoDecodeMode(), VideoDecodeMode::Cpu);
    }

    void legacyFileIsCopiedOncePerRun()
    {
        const QByteArray legacy = "{\n  \"volume\": 12.0,\n  \"old\": true\n}";
        QFile f(m_legacyDir.filePath(kFile));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(legacy);
        f.close();

        // The first load finds no settings file and copies the legacy one byte for byte, including
        // the member "old".
        QCOMPARE(await(store.loadPlayerSettings()).volume, 12.0);
        QCOMPARE(fileBytes(), legacy);
        // With the settings file gone again, a second copy would bring back the volume 12.0 and
        // "old". The next save must start from empty settings instead.
        QVERIFY(QFile::remove(m_data->file(kFile)));
        QCOMPARE(failureOf(store.saveDanmakuEnabled(true)), QString());
        QCOMPARE(fileBytes(), QByteArray("{\n  \"dmEnabled\": true\n}"));
        // The legacy file is copied, not moved, so it is still there at its full size.
        QCOMPARE(QFile(m_legacyDir.filePath(kFile)).size(), qint64(legacy.size()));
    }

    void legacyFileIgnoredWhenSettingsExist()
    {
        QFile f(m_legacyDir.filePath(kFile));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"volume": 12.0})");
        f.close();
        m_data->write(kFile, R"({"volume": 90.0})");
        QCOMPARE(await(store.loadPlayerSettings()).volume, 90.0);
        // Loading alone does not rewrite the file: it keeps its compact form instead of the
        // indented one that saves produce.
        QCOMPARE(fileBytes(), QByteArray(R"({"volume": 90.0})"));
    }

    void readsDuringWritesSeeWholeFiles()
    {
        Json seed = Json::object();
        // Half a megabyte makes each write take long enough for a read to fall into the middle of
        // it.
        seed["padding"] = std::string(512 * 1024, 'x');
        m_data->write(kFile, QByteArray::fromStdString(seed.dump()));
        std::atomic<bool> writing{true};
        std::atomic<int> reads{0}, failures{0};
        QString firstFailure;
        const auto fail = [&](const QString &why) {
            // Only the first failure is kept as text. The reader thread alone writes it, and the
            // test looks at it after the join.
            if (failures++ == 0)
                firstFailure = why;
        };
        std::thread reader([&] {
            while (writing) {
                try {
                    const SettingsObject seen = SettingsFile::instance().read();
                    // Saving the volume leaves the padding in place, so a result without it means
                    // the reader saw something other than a whole file.
                    if (seen.contains("padding"))
                        ++reads;
                    else
                        fail(QString::fromStdString(seen.dump()).left(200));
                } catch (const AppError &e) {
                    fail(e.toString());
                } catch (...) {
                    // An exception that left the thread function would end the whole process, so
                    // anything unexpected is recorded as a failure too.
                    fail(QStringLiteral("unknown exception"));
                }
            }
        });
        std::vector<QCoro::Task<>> saves;
        for (int i = 0; i < 40; ++i)
            saves.push_back(store.saveVolume(i));
        for (auto &save : saves)
            QCOMPARE(failureOf(std::move(save)), QString());
        // The flag has to drop before the join, or the reader would loop forever. The saves are
        // finished by now, so the reader was active during all of them.
        writing = false;
        reader.join();
        QCOMPARE(firstFailure, QString());
        QCOMPARE(failures.load(), 0);
        // Without this the test would also pass if the reader had never completed a single read.
        QVERIFY(reads.load() > 0);
    }

    void backgroundSaveFailureReachesTheCrashLog()
    {
        m_data->write(kFile, "not json");
        // Nobody awaits these tasks, so the crash log is the only place where their failure shows.
        saveInBackground(store.saveVolume(10));
        saveInBackground(store.saveDanmakuEnabled(true));
        // Retries while running the event loop, because the failure arrives at some later moment.
        QTRY_COMPARE(countLines(m_data->lines(QStringLiteral("crash.log")), "ZONE_ERROR"), 1);
        QVERIFY(m_data->read(QStringLiteral("crash.log")).contains("设置文件格式错误"));
        // The second failure is the same error within 2 s: counted, not written again.
        QCOMPARE(fileBytes(), QByteArray("not json"));
    }

    void drainWaitsForQueuedSaves()
    {
        for (int i = 0; i < 20; ++i)
            store.saveVolume(i); // dropped: the chain still runs it
        // The dropped tasks leave nothing to await, so drain is the way to learn that the queue is
        // empty. It returns true if that happens within 10 seconds. The last of the 20 saves is
        // volume 19.
        QVERIFY(store.drain(std::chrono::milliseconds(10000)));
        QCOMPARE(fileBytes(), QByteArray("{\n  \"volume\": 19.0\n}"));
    }
};

// Creates a QCoreApplication, which supplies the event loop and the application folder without
// needing a display. The moc include below is required because a Q_OBJECT class is defined in this
// source file rather than in a header.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
