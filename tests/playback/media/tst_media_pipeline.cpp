// Opening with headers, the per-open options and the pipeline helpers, on a fake player.
#include "AwaitTask.h"
#include "FakeClock.h"
#include "FakeMediaPlayer.h"
#include "PipelineOptions.h"
#include "VideoPipeline.h"
#include "MediaCache.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::media;
using tavik::test::FakeMediaPlayer;
using tavik::test::FakeMediaPlayerFactory;

// The fake player records what it is asked as lines of text, in order, and most cases compare that
// list exactly. clearCalls() separates the stages of a case, so that a list holds just the calls
// of the step under test.
class TestMediaPipeline : public QObject {
    Q_OBJECT
private slots:
    // open() sends the load command but neither the headers nor the start position. Those are kept
    // until the on_load hook runs, are set there and are cleared again in on_unload.
    void headersTravelThroughTheLoadHooks()
    {
        FakeMediaPlayer player;
        const HttpHeaders headers = {{"Referer", "https://example.test/"},
                                     {"User-Agent", "Norrow/1.0"},
                                     {"Accept", "text/html,application/json"}};
        test::awaitTask(player.open("http://127.0.0.1:1/a.m3u8", headers, true, 12.5));
        // To play at once, pause=no follows the load command; to open paused, as further down,
        // pause=yes goes before it, so the new file does not start to play first.
        QCOMPARE(player.calls(), (QStringList{"command loadfile http://127.0.0.1:1/a.m3u8 replace", "set pause=no"}));
        player.clearCalls();

        const quint64 load = player.runHook("on_load");
        // The headers go in as a list, so the comma inside the Accept value does not split it into
        // two entries. The start 12.5 is written with three decimals, and the hook is continued
        // last, when both values are in place.
        QCOMPARE(player.calls(), (QStringList{
            "setListNow http-header-fields=[Referer: https://example.test/|User-Agent: Norrow/1.0|Accept: text/html,application/json]",
            "setNow start=12.500", QString("continue %1").arg(load)}));
        player.clearCalls();

        const quint64 unload = player.runHook("on_unload");
        // Both values are put back on unload. The second open depends on this, because its on_load
        // sets nothing.
        QCOMPARE(player.calls(), (QStringList{"setListNow http-header-fields=[]", "setNow start=none",
                                              QString("continue %1").arg(unload)}));
        player.clearCalls();

        // The next open has no headers and no start: nothing of the first remains.
        test::awaitTask(player.open("http://127.0.0.1:1/b.m3u8", {}, false));
        QCOMPARE(player.calls(), (QStringList{"set pause=yes", "command loadfile http://127.0.0.1:1/b.m3u8 replace"}));
        player.clearCalls();
        const quint64 load2 = player.runHook("on_load");
        // With no headers and no start there is nothing to set, but the hook must still be
        // continued.
        QCOMPARE(player.calls(), QStringList{QString("continue %1").arg(load2)});
    }

    // A line break or NUL in a name or value drops the whole header instead of being stripped out,
    // and so does an empty name. An empty value is allowed and gives "X-Empty: ".
    void headersThatWouldInjectAreDropped()
    {
        const HttpHeaders headers = {{"X-Good", "1"},
                                     {"X-Bad", "1\r\nCookie: stolen"},
                                     {"X-Line\nFeed", "2"},
                                     {"X-Nul", QString("a") + QChar(0) + "b"},
                                     {"", "no name"},
                                     {"X-Empty", ""}};
        QCOMPARE(headerFieldEntries(headers), (QStringList{"X-Good: 1", "X-Empty: "}));
    }

    // libmpv holds the file's loading until the hook is continued, so an error while setting the
    // headers must not skip that call, or the open would hang.
    void hookIsContinuedEvenWhenSettingFails()
    {
        FakeMediaPlayer player;
        player.failOn("http-header-fields");
        test::awaitTask(player.open("http://127.0.0.1:1/a", {{"A", "b"}}, true));
        player.clearCalls();
        const quint64 id = player.runHook("on_load");
        QCOMPARE(player.continuedHooks(), QList<quint64>{id});
    }

    void startUsesThePointWhateverTheLocale()
    {
        const char *previous = setlocale(LC_NUMERIC, nullptr);
        // Copied because the next setlocale() call may overwrite the string that the returned
        // pointer refers to.
        const QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
        setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing; the point must hold either way
        FakeMediaPlayer player;
        test::awaitTask(player.open("http://x/a", {}, true, 3723.25));
        test::awaitTask(player.seek(61.5));
        // The hook has to run while the changed locale is still in force, since the start position
        // is sent from there.
        player.runHook("on_load");
        // Restored before the checks: a failing QVERIFY returns at once and would leave the locale
        // changed for the cases that follow.
        setlocale(LC_NUMERIC, saved.constData());
        QVERIFY(player.calls().contains("setNow start=3723.250"));
        QVERIFY(player.calls().contains("command seek 61.500 absolute"));
    }

    void directSourceOptions_data()
    {
        QTest::addColumn<bool>("compatibility");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("normal, 32 MiB") << false << qint64(32 << 20);
        QTest::newRow("compatibility, 128 MiB") << true << qint64(128 << 20);
    }
    void directSourceOptions()
    {
        QFETCH(bool, compatibility);
        QFETCH(qint64, budget);
        test::VirtualTime time;
        auto player = std::make_shared<FakeMediaPlayer>();
        auto controller = std::make_shared<VideoController>(player, !compatibility, std::nullopt);
        test::awaitTask(controller->attach("auto-safe"));
        // With the output attached and a texture registered beforehand, applying the options has
        // nothing to wait for; clearCalls() then drops what attach() sent.
        controller->registerTexture();
        player->clearCalls();
        QStringList log;
        const QString hwdec = compatibility ? "auto-copy" : "auto-safe";
        // The settings are given by position: cache folder, budget in bytes, compatibility,
        // hardware, hwdec.
        test::awaitTask(applyDirectSourceOptions(player, controller, {"/tmp/tavik-norrow-cache", budget, compatibility, !compatibility, hwdec},
                                                [&](const QString &l) { log << l; }));
        // The order counts as well as the values. The back buffer gets a quarter of the budget: 32
        // MiB (33554432 bytes) gives demuxer-max-back-bytes=8388608.
        QStringList expected = {"set demuxer-cache-dir=/tmp/tavik-norrow-cache",
                                "set cache-on-disk=yes",
                                QString("set demuxer-max-back-bytes=%1").arg(budget / 4),
                                "set af=scaletempo2=max-speed=8",
                                "set hwdec=" + hwdec,
                                "set network-timeout=15",
                                "set stream-lavf-o=reconnect_on_network_error=1,reconnect_on_http_error=5xx,reconnect_streamed=1,reconnect_delay_max=2",
                                "set cache-pause-wait=3",
                                "set hr-seek-framedrop=yes"};
        // Compatibility mode sends one more option, after all the others.
        if (compatibility)
            expected << "set vd-lavc-dr=no";
        QCOMPARE(player->calls(), expected);
        QCOMPARE(log, QStringList{QString("DIRECT_SOURCE_OPTIONS demuxer-cache-dir=/tmp/tavik-norrow-cache af=scaletempo2=max-speed=8 "
                                          "compatibility=%1 hardware=%2 hwdec=%3")
                                      .arg(compatibility ? "true" : "false", compatibility ? "false" : "true", hwdec)});
    }

    // The rejected option is still recorded as a call and is the last one, so hwdec and everything
    // after it is not sent. The error does not leave the task: it becomes one log line with
    // message and detail, and a second one with the stack.
    void directSourceOptionsStopAtARejectedOne()
    {
        test::VirtualTime time;
        auto player = std::make_shared<FakeMediaPlayer>();
        player->failOn("af", AppError("播放器操作失败", "set af: invalid value"));
        QStringList log;
        // Without a controller there is no video output to wait for, so the options are sent
        // without moving the clock.
        test::awaitTask(applyDirectSourceOptions(player, nullptr, {"/c", 1 << 25, false, true, "auto-safe"},
                                                [&](const QString &l) { log << l; }));
        QCOMPARE(player->calls().last(), QStringLiteral("set af=scaletempo2=max-speed=8"));
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0], QStringLiteral("DIRECT_SOURCE_OPTIONS_ERROR 播放器操作失败: set af: invalid value"));
        QVERIFY(log[1].startsWith("DIRECT_SOURCE_OPTIONS_STACK "));
    }

    void directSourceOptionsWaitForTheVideoOutput()
    {
        test::VirtualTime time;
        auto player = std::make_shared<FakeMediaPlayer>();
        auto controller = std::make_shared<VideoController>(player, true, QSizeF(2, 2));
        test::awaitTask(controller->attach("auto-safe"));
        player->clearCalls();
        QStringList log;
        // Not awaited here: the task stays suspended while the test moves the virtual clock and
        // registers the texture itself.
        auto task = applyDirectSourceOptions(player, controller, {"/c", 1 << 25, false, true, "auto-safe"},
                                             [&](const QString &l) { log << l; });
        // One millisecond short of the 10 s limit, the task must still be waiting and must have
        // set nothing.
        time.advance(std::chrono::milliseconds(9'999));
        QVERIFY(player->calls().isEmpty());
        controller->registerTexture();
        // Lets the waiting task resume; registering the texture or moving the clock is followed by
        // a turn of the event loop before the result is checked.
        QCoreApplication::processEvents();
        QVERIFY(task.isReady());
        QVERIFY(log.value(0).startsWith("DIRECT_SOURCE_OPTIONS demuxer-cache-dir=/c"));

        // Without a texture, the wait gives up after 10 s.
        auto player2 = std::make_shared<FakeMediaPlayer>();
        auto controller2 = std::make_shared<VideoController>(player2, true, QSizeF(2, 2));
        test::awaitTask(controller2->attach("auto-safe"));
        player2->clearCalls();
        log.clear();
        auto task2 = applyDirectSourceOptions(player2, controller2, {"/c", 1 << 25, false, true, "auto-safe"},
                                              [&](const QString &l) { log << l; });
        time.advance(std::chrono::milliseconds(10'000));
        QCoreApplication::processEvents();
        QVERIFY(task2.isReady());
        // After the time-out not even the options unrelated to video are sent; the log line is the
        // sole result.
        QVERIFY(player2->calls().isEmpty());
        QCOMPARE(log.value(0), QStringLiteral("DIRECT_SOURCE_OPTIONS_ERROR 视频输出未就绪: no texture registered in time"));
    }

    // A player that is not native gets no options and a single log line, and reading its cache
    // duration gives an empty value instead of an error.
    void nonNativePlayerIsSkipped()
    {
        auto player = std::make_shared<FakeMediaPlayer>();
        player->setNative(false);
        QStringList log;
        test::awaitTask(applyDirectSourceOptions(player, nullptr, {}, [&](const QString &l) { log << l; }));
        QCOMPARE(log, QStringList{"DIRECT_SOURCE_OPTIONS skip non-native-player"});
        QVERIFY(player->calls().isEmpty());
        QCOMPARE(test::awaitTask(readDemuxerCacheDuration(player)), std::optional<double>());
    }

    void createVideoPipelineMakesPlayerAndOutput_data()
    {
        QTest::addColumn<bool>("hardware");
        QTest::addColumn<QString>("hwdec");
        QTest::addColumn<QString>("sentHwdec");
        QTest::newRow("hardware") << true << "auto-safe" << "auto-safe";
        QTest::newRow("software") << false << "auto-copy" << "auto-copy";
        // An empty hwdec is sent to the player as "auto", while the log line keeps the empty text
        // that was passed in.
        QTest::newRow("no hwdec given") << true << "" << "auto";
    }
    void createVideoPipelineMakesPlayerAndOutput()
    {
        QFETCH(bool, hardware);
        QFETCH(QString, hwdec);
        QFETCH(QString, sentHwdec);
        FakeMediaPlayerFactory factory;
        QStringList log;
        const VideoPipeline p = createVideoPipeline(factory, hardware, hwdec, [&](const QString &l) { log << l; });
        auto fake = factory.last();
        QVERIFY(fake);
        QCOMPARE(fake->options(), playerCreationOptions(mediaCacheBudget()));
        // Creation is not awaited, so this also checks that the calls are made, in this order, by
        // the time createVideoPipeline returns.
        QCOMPARE(fake->calls(), (QStringList{"set vo=libmpv", "set hwdec=" + sentHwdec, "set vid=auto",
                                             "set loop-file=no", "set loop-playlist=no"}));
        QCOMPARE(p.videoController->hardware(), hardware);
        // With hardware output the rectangle starts at 2x2, before any video size is known; with
        // software output there is none until the video parameters arrive.
        QCOMPARE(p.videoController->rect(), hardware ? std::optional<QRectF>(QRectF(0, 0, 2, 2)) : std::nullopt);
        QCOMPARE(log, QStringList{QString("VIDEO_PIPELINE_CREATE hardware=%1 hwdec=%2 cacheBytes=%3")
                                      .arg(hardware ? "true" : "false", hwdec).arg(mediaCacheBudget())});
        // The rectangle follows the video's display size.
        fake->emitProperty("video-params", QVariantMap{{"w", 1440}, {"h", 1080}, {"dw", 1920}, {"dh", 1080}});
        // The display size dw x dh counts, not the coded size: 1440x1080 shown at 1920x1080 gives
        // a 1920x1080 rectangle, in the software row too.
        QCOMPARE(p.videoController->rect(), std::optional<QRectF>(QRectF(0, 0, 1920, 1080)));
    }

    // The observation must wait until the player is initialized. If it is then refused, the task
    // logs the error and still ends normally.
    void hwdecCurrentIsObservedOnceReady()
    {
        test::VirtualTime time;
        auto player = std::make_shared<FakeMediaPlayer>();
        player->holdInitialization();
        QStringList log;
        auto task = observeHwdecCurrent(player, nullptr, [&](const QString &l) { log << l; });
        // Initialization is held back, so the task is suspended at this point and must not have
        // asked for the property yet.
        QVERIFY(!player->observed().contains("hwdec-current"));
        player->completeInitialization();
        QVERIFY(player->observed().contains("hwdec-current"));
        QVERIFY(log.isEmpty());

        auto failing = std::make_shared<FakeMediaPlayer>();
        failing->failOn("observe hwdec-current", AppError("播放器操作失败", "observe hwdec-current: bad"));
        test::awaitTask(observeHwdecCurrent(failing, nullptr, [&](const QString &l) { log << l; }));
        QCOMPARE(log, QStringList{"HWDEC_OBSERVE_ERROR 播放器操作失败: observe hwdec-current: bad"});
    }

    void demuxerCacheDuration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("value");
        QTest::newRow("number") << "12.345000" << true << 12.345;
        QTest::newRow("unparsable") << "n/a" << false << 0.0;
        // A null string, not an empty one: the test then leaves the property unset, so the read
        // itself has no value to return.
        QTest::newRow("missing") << QString() << false << 0.0;
    }
    void demuxerCacheDuration()
    {
        QFETCH(QString, text);
        QFETCH(bool, present);
        QFETCH(double, value);
        auto player = std::make_shared<FakeMediaPlayer>();
        if (!text.isNull())
            player->setPropertyValue("demuxer-cache-duration", text);
        const auto got = test::awaitTask(readDemuxerCacheDuration(player));
        QCOMPARE(got.has_value(), present);
        // The value column is a filler in the rows without a result and is compared just when one
        // is present.
        if (present)
            QCOMPARE(*got, value);
    }

    // The value is stored after an asynchronous read, and the wish for it is asked again when the
    // reply arrives. Holding the replies lets the test change the answer in between.
    void stallBaselineIsStoredOnlyWhileWanted()
    {
        auto player = std::make_shared<FakeMediaPlayer>();
        player->holdReplies(true);
        // 99 is a value no case here can store, so -1 afterwards proves that a failed read was
        // written and not merely skipped.
        double stored = 99;
        bool wanted = true;
        auto t1 = sampleStallBaseline(player, [&] { return wanted; }, [&](double v) { stored = v; });
        player->releaseReplies();
        QCOMPARE(stored, -1.0); // the read failed

        player->setPropertyValue("demuxer-cache-duration", "4.5");
        player->holdReplies(true);
        auto t2 = sampleStallBaseline(player, [&] { return wanted; }, [&](double v) { stored = v; });
        wanted = false; // the buffering ended meanwhile
        player->releaseReplies();
        // The reply of 4.5 came after wanted had turned false, so it is dropped and the -1 of the
        // first read remains.
        QCOMPARE(stored, -1.0);
        wanted = true;
        // The replies are no longer held, so this call can be awaited directly, and the same 4.5
        // is now stored.
        test::awaitTask(sampleStallBaseline(player, [&] { return wanted; }, [&](double v) { stored = v; }));
        QCOMPARE(stored, 4.5);
    }
};

QTEST_GUILESS_MAIN(TestMediaPipeline)
#include "tst_media_pipeline.moc"
