/*
 * Publishes player state from C++ and reads it back through QML bindings. An inline component
 * binds one property to each field of interest in the publisher's notifiers; the test checks the
 * starting values, publishes new ones and checks that the same properties have followed. The
 * notifiers must be in the root context before the component is created, and the publisher is
 * declared before the engine so that it outlives the bindings reading from it.
 */
#include "playback/ui/PlayerUiPublisher.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>
#include <memory>

using namespace tavik;

// The records reach QML as value types and its bindings follow each publish.
class TestPlayerUiQml : public QObject {
    Q_OBJECT
private slots:
    void bindingsFollowPublishes()
    {
        PlayerUiPublisher publisher([] { return true; }, nullptr);
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("ui", publisher.notifiers());
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            QtObject {
                property real volume: ui.uiState.volume
                property string decodeMode: ui.uiState.decodeMode
                property int introSeconds: ui.uiState.introSkip.seconds
                property int optionCount: ui.uiState.qualityOptions.length
                property string firstLabel: optionCount > 0 ? ui.uiState.qualityOptions[0].label : ""
                property string error: ui.uiState.playbackError
                property string message: ui.toast.message
                property bool buffering: ui.flags.buffering
                property real position: ui.position.positionSeconds
                property bool controls: ui.controlsVisible
            })", QUrl("qrc:/inline.qml"));
        // The caller owns the created object. It is null when the inline source has an error, in
        // which case the component's message is shown.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        // Nothing has been published yet, so these are the records' starting values.
        QCOMPARE(root->property("volume").toDouble(), 75.0);
        QCOMPARE(root->property("decodeMode").toString(), QStringLiteral("auto"));
        QCOMPARE(root->property("introSeconds").toInt(), 90);
        QCOMPARE(root->property("message").toString(), QStringLiteral("正在获取播放源..."));
        QVERIFY(root->property("buffering").toBool());
        QVERIFY(root->property("controls").toBool());

        QList<QualityOption> list{QualityOption{"https://a.example/1.m3u8", {}, "1080P", true}};
        publisher.updatePlayerUiState({.volume = 30.0,
                                       .qualityOptions = makeQualityOptionList(list),
                                       .introSkip = IntroSkipSetting{true, 120},
                                       .decodeMode = VideoDecodeMode::Dxva2Copy,
                                       .playbackError = ErrorChange::to("失败")});
        publisher.showPlayerToast("已跳转到 00:05");
        // Stored first and published second, so that the publish carries the 12 s.
        publisher.storePlaybackTimes(std::chrono::seconds(12), std::nullopt, std::nullopt);
        publisher.publishPlaybackPosition(true);
        publisher.setControlsVisible(false);
        // No event loop runs between the publishes and these checks, so the bindings must have
        // been updated by the time each call returned.
        QCOMPARE(root->property("volume").toDouble(), 30.0);
        // The C++ enum value reaches QML as text.
        QCOMPARE(root->property("decodeMode").toString(), QStringLiteral("dxva2Copy"));
        QCOMPARE(root->property("introSeconds").toInt(), 120);
        QCOMPARE(root->property("optionCount").toInt(), 1);
        QCOMPARE(root->property("firstLabel").toString(), QStringLiteral("1080P"));
        QCOMPARE(root->property("error").toString(), QStringLiteral("失败"));
        QCOMPARE(root->property("message").toString(), QStringLiteral("已跳转到 00:05"));
        QCOMPARE(root->property("position").toDouble(), 12.0);
        QVERIFY(!root->property("controls").toBool());
    }
};

// The component uses only QtObject, so no window system is needed.
QTEST_GUILESS_MAIN(TestPlayerUiQml)
#include "tst_player_ui_qml.moc"
