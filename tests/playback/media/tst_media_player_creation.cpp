// The calls that creating a player makes on libmpv, against a recording
// stand-in for the library.
#include "AwaitTask.h"
#include "MediaCache.h"
#include "MpvCore.h"
#include "MpvPlayer.h"
#include "PipelineOptions.h"

#include <QThread>
#include <QtTest>
#include <semaphore>
#include <atomic>
#include <cstdlib>
#include <cstring>

using namespace tavik;
using namespace tavik::media;

namespace {
// One line for each recorded call, in the order the fake received them. init() empties it before
// each case and each data row, so a case sees its own calls.
QStringList g_calls;
// Decides which option-info lookups get_property_string answers, and through them the names that
// libmpvName() gives back.
bool g_oldNames = true; // a libmpv that knows only "override-display-fps"
// A switch, not a count: while it is non-zero, set_property_string refuses "dither" every time.
int g_failProperty = 0;
// Matched against the option or property name, both in set_option_string and in
// set_property_string. Empty refuses nothing.
QByteArray g_unknownValue; // a value this libmpv does not have, as 0.35 lacks "subs-fallback"
// Latches: no case sets it back to false. It cannot turn true before
// coreIsDestroyedOffTheMainThread has filled in g_mainThread, which is null until then.
std::atomic<bool> g_destroyedOnMainThread{false};
std::atomic<int> g_destroyed{0};
Qt::HANDLE g_mainThread = nullptr;
// Has static storage because wait_event hands out its address. Zeroed, its event id is
// MPV_EVENT_NONE, so whoever drains the queue finds it empty.
mpv_event g_none{};
// Hooks held back until released, as a busy core holds them.
std::atomic<bool> g_holdHooks{false};
// Starts without permits, so a held hook_add blocks until a case calls release(2): one permit for
// on_load and one for on_unload.
std::counting_semaphore<2> g_hooksRelease{0};
// Raised after the permit is taken, so 2 means that both hooks got through, not merely that both
// were asked for.
std::atomic<int> g_hooksAddedWhileHeld{0};
// -1 means that no loadfile has arrived yet. Otherwise it is the value of g_hooksAddedWhileHeld at
// the moment the load came in.
std::atomic<int> g_hooksAtLoad{-1};

// A non-null token that tells a made core from a failed create. No memory stands behind it, so the
// lambdas below must not dereference the handle they are given.
mpv_handle *fakeHandle() { return reinterpret_cast<mpv_handle *>(0x1000); }
QString formatName(mpv_format f)
{
    switch (f) {
    case MPV_FORMAT_FLAG: return "flag";
    case MPV_FORMAT_INT64: return "int64";
    case MPV_FORMAT_DOUBLE: return "double";
    case MPV_FORMAT_NODE: return "node";
    case MPV_FORMAT_STRING: return "string";
    default: return "other";
    }
}

// Fills the function table with lambdas that capture nothing, which is why their state lives in
// the globals above. Each call returns a table of its own, so a case can swap an entry before
// sharing it, as nullHandleIsAClearError does with create.
MpvApi fakeApi()
{
    MpvApi a;
    a.client_api_version = [] { return 0x20000ul; };
    a.error_string = [](int) { return "fake error"; };
    // Pairs with the strdup in get_property_string: both must use the C allocator.
    a.free = [](void *p) { std::free(p); };
    a.create = [] { g_calls << "create"; return fakeHandle(); };
    a.initialize = [](mpv_handle *) { g_calls << "initialize"; return 0; };
    a.terminate_destroy = [](mpv_handle *) {
        // Noted here and checked later by the case on its own thread, once
        // waitForPendingDestroys() says the destroy is over.
        if (QThread::currentThreadId() == g_mainThread)
            g_destroyedOnMainThread = true;
        ++g_destroyed;
    };
    a.set_option_string = [](mpv_handle *, const char *n, const char *v) {
        g_calls << QString("option %1=%2").arg(n, v);
        // The call is recorded before it is refused, so a refused option still counts as asked
        // for. One side is a QByteArray, so the names are compared by content and not by pointer.
        return !g_unknownValue.isEmpty() && n == g_unknownValue ? MPV_ERROR_OPTION_NOT_FOUND : 0;
    };
    a.set_property_string = [](mpv_handle *, const char *n, const char *v) {
        g_calls << QString("set %1=%2").arg(n, v);
        // Two independent ways to be refused: "dither" by its switch, or the name held in
        // g_unknownValue. The refusal is an error code, so going on or giving up is left to the
        // caller.
        const bool unknown = (g_failProperty && QByteArray(n) == "dither") || (!g_unknownValue.isEmpty() && n == g_unknownValue);
        return unknown ? MPV_ERROR_PROPERTY_NOT_FOUND : 0;
    };
    a.set_property = [](mpv_handle *, const char *n, mpv_format, void *) {
        // The node itself is left out of the record: a case can see that the property was set, but
        // not to what.
        g_calls << QString("setNode %1").arg(n);
        return 0;
    };
    a.set_property_async = [](mpv_handle *, uint64_t, const char *n, mpv_format f, void *data) {
        // For MPV_FORMAT_STRING libmpv takes the address of a char pointer, hence the extra
        // dereference. Other formats are recorded as "<node>" without looking at the data.
        QString value = f == MPV_FORMAT_STRING ? QString::fromUtf8(*static_cast<const char **>(data)) : "<node>";
        g_calls << QString("setAsync %1=%2").arg(n, value);
        // Zero means the request was accepted, not that it is done. No reply follows, because
        // wait_event returns nothing but g_none, so the caller's task stays pending until
        // dispose() ends it.
        return 0;
    };
    a.get_property_string = [](mpv_handle *, const char *n) -> char * {
        g_calls << QString("get %1").arg(n);
        const QByteArray name(n);
        // With g_oldNames true, "option-info/display-fps-override/name" gives null and
        // "option-info/override-display-fps/name" gives "x". With it false the answers swap.
        const bool known = g_oldNames ? name == "option-info/override-display-fps/name" || name == "option-info/cache-dir/name"
                                      : name == "option-info/display-fps-override/name" || name == "option-info/demuxer-cache-dir/name";
        // A heap copy, to be released through a.free. Null is how libmpv says that it has no such
        // property.
        return known ? strdup("x") : nullptr;
    };
    a.get_property_async = [](mpv_handle *, uint64_t, const char *, mpv_format) { return 0; };
    a.command_async = [](mpv_handle *, uint64_t, const char **args) {
        // Takes the count at the moment of the load, which shows whether the hooks were in before
        // it. Other commands are accepted without a trace.
        if (args && args[0] && QByteArray(args[0]) == "loadfile")
            g_hooksAtLoad = g_hooksAddedWhileHeld.load();
        return 0;
    };
    a.observe_property = [](mpv_handle *, uint64_t, const char *n, mpv_format f) {
        g_calls << QString("observe %1 %2").arg(n, formatName(f));
        return 0;
    };
    a.request_log_messages = [](mpv_handle *, const char *level) {
        g_calls << QString("log %1").arg(level);
        return 0;
    };
    a.wait_event = [](mpv_handle *, double) { return &g_none; };
    a.set_wakeup_callback = [](mpv_handle *, void (*cb)(void *), void *) {
        // A null callback is the removal of an earlier one, which dispose() must make.
        g_calls << (cb ? "wakeup set" : "wakeup cleared");
    };
    a.hook_add = [](mpv_handle *, uint64_t, const char *n, int prio) {
        // A held call blocks the thread that adds the hooks, then returns without touching
        // g_calls; it leaves its mark in the atomic counter alone.
        if (g_holdHooks) {
            g_hooksRelease.acquire();
            ++g_hooksAddedWhileHeld;
            return 0;
        }
        g_calls << QString("hook %1 %2").arg(n).arg(prio);
        return 0;
    };
    a.hook_continue = [](mpv_handle *, uint64_t) { return 0; };
    return a;
}
} // namespace

class TestMediaPlayerCreation : public QObject {
    Q_OBJECT
private slots:
    // Leaves the hook and destroy counters alone: the cases that read those set them first.
    void init()
    {
        g_calls.clear();
        g_oldNames = true;
        g_failProperty = 0;
        g_unknownValue.clear();
    }
    // A core may still be on its way out on another thread after the last dispose(), and the
    // process should not end under it.
    void cleanupTestCase() { QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(5))); }

    // Compares the whole sequence, so an added, dropped or moved call fails here. Options come
    // before initialize, the name lookups before the values, the observers before the wakeup
    // callback, and the hooks last.
    void creationMakesTheGoldenCalls()
    {
        // 64 * 1024 * 1024 is 67108864, the figure expected below for both demuxer-max-bytes and
        // demuxer-max-back-bytes.
        const qint64 budget = 64 * 1024 * 1024;
        auto player = MpvPlayer::create(std::make_shared<MpvApi>(fakeApi()), playerCreationOptions(budget));
        // The hooks are added beside the main thread; initialised means added.
        test::awaitTask(player->waitInitialized());
        // init() left g_oldNames true, so of each pair of lookups the newer name gets null and the
        // older one is found; all four show in the record.
        const QStringList expected = {
            "create",
            "option vid=no",
            "option ytdl=no",
            "option load-stats-overlay=no",
            "option load-osd-console=no",
            "initialize",
            "get option-info/display-fps-override/name",
            "get option-info/override-display-fps/name",
            "get option-info/demuxer-cache-dir/name",
            "get option-info/cache-dir/name",
            "set idle=yes",
            "set pause=yes",
            "set keep-open=yes",
            "set audio-display=no",
            "set network-timeout=5",
            "set scale=bilinear",
            "set dscale=bilinear",
            "set dither=no",
            "set cache=yes",
            "set cache-on-disk=yes",
            "set hr-seek=yes",
            "set hr-seek-framedrop=no",
            "set correct-downscaling=no",
            "set linear-downscaling=no",
            "set sigmoid-upscaling=no",
            "set hdr-compute-peak=no",
            "set subs-fallback=yes",
            "set subs-with-matching-audio=yes",
            "set osc=no",
            "set osd-level=0",
            "set title=tavik-norrow",
            "set demuxer-max-bytes=67108864",
            "set demuxer-max-back-bytes=67108864",
            "set vo=null",
            "set demuxer-lavf-o=seg_max_retry=5,strict=experimental,allowed_extensions=ALL,hls_ad_filter=0,"
            "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,httpproxy,https,crypto],"
            "reconnect_on_network_error=1,reconnect_on_http_error=5xx,reconnect_streamed=1,reconnect_delay_max=2",
            "set sub-ass=no",
            "set sub-visibility=no",
            "set secondary-sub-visibility=no",
            "log warn",
            "observe pause flag",
            "observe time-pos double",
            "observe duration double",
            "observe playlist-playing-pos int64",
            "observe volume double",
            "observe speed double",
            "observe core-idle flag",
            "observe paused-for-cache flag",
            "observe demuxer-cache-time double",
            "observe cache-buffering-state double",
            "observe audio-params node",
            "observe audio-bitrate double",
            "observe audio-device node",
            "observe audio-device-list node",
            "observe video-params node",
            "observe track-list node",
            "observe eof-reached flag",
            "observe idle-active flag",
            "observe sub-text node",
            "observe secondary-sub-text node",
            "wakeup set",
            "hook on_load 0",
            "hook on_unload 0",
        };
        QCOMPARE(g_calls, expected);
        player->dispose();
        // The callback is cleared within dispose() itself. terminate_destroy adds nothing to
        // g_calls, so this entry stays last whenever the core goes.
        QCOMPARE(g_calls.last(), QStringLiteral("wakeup cleared"));
    }

    // Both rows ask with the newer names; "sent" and "cacheDir" are what the library must be
    // given. With the 0.35 names display-fps-override becomes override-display-fps, with the
    // current ones it passes unchanged.
    void versionedNamesMapToTheLibrarysOwn_data()
    {
        QTest::addColumn<bool>("oldNames");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("cacheDir");
        QTest::newRow("0.35 names") << true << "override-display-fps" << "cache-dir";
        QTest::newRow("current names") << false << "display-fps-override" << "demuxer-cache-dir";
    }
    void versionedNamesMapToTheLibrarysOwn()
    {
        QFETCH(bool, oldNames);
        QFETCH(QString, sent);
        QFETCH(QString, cacheDir);
        g_oldNames = oldNames;
        auto player = MpvPlayer::create(std::make_shared<MpvApi>(fakeApi()), MediaPlayerOptions{});
        QCOMPARE(player->libmpvName("display-fps-override"), sent);
        QCOMPARE(player->libmpvName("demuxer-cache-dir"), cacheDir);
        g_calls.clear();
        // Kept and not awaited here: the fake sends no reply, so the wait would not end before
        // dispose().
        auto task = player->setProperty("display-fps-override", "0");
        QCOMPARE(g_calls, QStringList{QString("setAsync %1=0").arg(sent)});
        player->dispose();
        bool failed = false;
        try {
            test::awaitTask(std::move(task));
        } catch (const AppError &e) {
            // The text is compared because another AppError, such as a refused set, must not pass
            // for the disposed one.
            failed = e.message() == QStringLiteral("播放器已释放");
        }
        QVERIFY2(failed, "a reply still pending at dispose ends with the disposed error");
    }

    // "dither" is refused in the middle of the values. The last value and the last hook still
    // being there shows that creation ran to its end, and waitInitialized() must not throw for it.
    void rejectedCreationValueDoesNotStopTheRest()
    {
        g_failProperty = 1;
        auto player = MpvPlayer::create(std::make_shared<MpvApi>(fakeApi()), playerCreationOptions(32 << 20));
        test::awaitTask(player->waitInitialized());
        QVERIFY(g_calls.contains("set dither=no"));
        QVERIFY(g_calls.contains("set secondary-sub-visibility=no"));
        QCOMPARE(g_calls.last(), QStringLiteral("hook on_unload 0"));
        player->dispose();
    }

    // Every player asks for "subs-fallback" and this libmpv rejects it each
    // time; the rejection is said once a run, not at every title opened. The
    // same for a script switch that a later libmpv renamed: the player is
    // made without it.
    void anUnknownValueIsSaidOnceARun_data()
    {
        QTest::addColumn<QByteArray>("unknown");
        QTest::addColumn<QString>("call");
        QTest::newRow("creation value") << QByteArray("subs-fallback") << "set subs-fallback=yes";
        QTest::newRow("script switch") << QByteArray("load-osd-console") << "option load-osd-console=no";
    }
    // What has already been said is remembered across players, so the count of 1 needs names that
    // no earlier case had refused. That is why each row uses its own name, and neither uses
    // "dither".
    void anUnknownValueIsSaidOnceARun()
    {
        QFETCH(QByteArray, unknown);
        QFETCH(QString, call);
        g_unknownValue = unknown;
        // Static because the handler must convert to a plain function pointer and so cannot
        // capture a local.
        static QStringList warnings;
        // The list outlives a data row: without this the second row would start with the warnings
        // of the first.
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
        for (int open = 0; open < 3; ++open) {
            auto player = MpvPlayer::create(std::make_shared<MpvApi>(fakeApi()), playerCreationOptions(32 << 20));
            test::awaitTask(player->waitInitialized());
            player->dispose();
        }
        // Put back before the checks, since a failing QCOMPARE returns at once and would leave the
        // handler installed for later cases.
        qInstallMessageHandler(previous);
        // Three tries and three finished players, but one warning: the value is still sent for
        // each player, and what is held back is the message.
        QCOMPARE(g_calls.count(call), 3);
        QCOMPARE(g_calls.count(QStringLiteral("wakeup set")), 3);
        QCOMPARE(warnings.filter(QString::fromLatin1(unknown)).size(), 1);
    }

    // The hooks wait for a busy core beside the main thread; a load issued
    // meanwhile goes to libmpv only once both are in place, or the file
    // would load without its headers.
    void aLoadWaitsForTheHooks()
    {
        // Set before create(), because the thread that adds the hooks may run at once.
        g_holdHooks = true;
        g_hooksAddedWhileHeld = 0;
        g_hooksAtLoad = -1;
        // waitInitialized() is not awaited here: initialised means that the hooks are in, and they
        // are held.
        auto player = MpvPlayer::create(std::make_shared<MpvApi>(fakeApi()), playerCreationOptions(32 << 20));
        auto open = player->open(QStringLiteral("http://127.0.0.1/x"), {}, true);
        // Without the wait, the load would have gone out within open() itself.
        QCOMPARE(g_hooksAtLoad.load(), -1);
        g_hooksRelease.release(2);
        // Polls with the event loop running, since the load goes out later. A value of 1 would
        // mean that it slipped in between the two hooks.
        QTRY_COMPARE(g_hooksAtLoad.load(), 2);
        g_holdHooks = false;
        player->dispose();
        // The fake does not answer the loadfile either, so the open is still pending at dispose()
        // and ends with an error.
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(std::move(open)));
    }

    // A player closed while its hooks still wait for the core leaves the core
    // to the hooks' thread: that last reference is a destroy still pending,
    // which the exit drain (and every later wait) must not miss.
    void aCoreHeldByTheHooksIsAPendingDestroy()
    {
        // Drained first, or a late destroy from an earlier case would be counted after g_destroyed
        // is reset.
        QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(5)));
        g_destroyed = 0;
        g_holdHooks = true;
        g_hooksAddedWhileHeld = 0;
        {
            auto player = MpvPlayer::create(std::make_shared<MpvApi>(fakeApi()), playerCreationOptions(32 << 20));
            player->dispose();
        }
        // A timeout of zero turns the wait into a question: false says that a destroy is still
        // pending.
        QVERIFY(!MpvCore::waitForPendingDestroys(std::chrono::milliseconds(0)));
        QCOMPARE(g_destroyed.load(), 0);
        // Frees the hooks' thread from acquire(). It then lets go of the core, and the destroy can
        // follow.
        g_hooksRelease.release(2);
        QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(5)));
        QCOMPARE(g_destroyed.load(), 1);
        // Closing the player did not cut the thread short: both hooks were still added before the
        // core went.
        QCOMPARE(g_hooksAddedWhileHeld.load(), 2);
        g_holdHooks = false;
    }

    // The error must come out of create() itself, before there is a player or a task to carry it.
    void nullHandleIsAClearError()
    {
        MpvApi api = fakeApi();
        api.create = [] { return static_cast<mpv_handle *>(nullptr); };
        QVERIFY_THROWS_EXCEPTION(AppError, MpvPlayer::create(std::make_shared<MpvApi>(api), MediaPlayerOptions{}));
    }

    void coreIsDestroyedOffTheMainThread()
    {
        QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(5))); // cores of earlier cases
        g_mainThread = QThread::currentThreadId();
        g_destroyed = 0;
        {
            auto player = MpvPlayer::create(std::make_shared<MpvApi>(fakeApi()), MediaPlayerOptions{});
            // A renderer still holds the core: disposing the player keeps it.
            auto renderersCore = player->nativeCore();
            player->dispose();
            // Returns true although the core is alive: a core that a renderer holds is not a
            // pending destroy, unlike one whose last holder is the hooks' thread.
            QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(5)));
            QCOMPARE(g_destroyed.load(), 0);
        }
        // Leaving the block drops the last references on the main thread, yet the destroy has to
        // run on another one.
        QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(5)));
        QCOMPARE(g_destroyed.load(), 1);
        QVERIFY(!g_destroyedOnMainThread);
    }

    // Covers both ways to fail: observeProperty() throws straight from the call, while the other
    // two are awaited for their error.
    void operationsAfterDisposeFail()
    {
        auto player = MpvPlayer::create(std::make_shared<MpvApi>(fakeApi()), MediaPlayerOptions{});
        player->dispose();
        QVERIFY(player->isDisposed());
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(player->getProperty("pause")));
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(player->open("http://127.0.0.1/x", {}, true)));
        QVERIFY_THROWS_EXCEPTION(AppError, player->observeProperty("hwdec-current", PropertyFormat::String));
    }
};

// No GUI application is needed: the library is faked, and a core event loop serves the tasks and
// the polling checks.
QTEST_GUILESS_MAIN(TestMediaPlayerCreation)
#include "tst_media_player_creation.moc"
