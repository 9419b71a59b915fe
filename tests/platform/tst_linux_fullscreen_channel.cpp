// The native fullscreen channel of this platform on a real window: entering
// makes the window cover the screen (itself, where no window manager does)
// and leaving gives its place back, the cursor hides and shows once per
// change, and unknown methods or a window that is gone are reported.
#include "platform/NativeFullscreenChannel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <optional>

using namespace tavik::platform;

namespace {

// This platform's channel answers at once.
std::optional<ChannelReply> ask(NativeFullscreenChannel &channel, const QString &method, const QVariant &argument = {})
{
    std::optional<ChannelReply> reply;
    channel.invokeMethod(method, argument, [&reply](ChannelReply r) { reply = std::move(r); });
    return reply;
}

bool covers(NativeFullscreenChannel &channel)
{
    const std::optional<ChannelReply> reply = ask(channel, QStringLiteral("isCoveringMonitor"));
    return reply && reply->outcome == ChannelReply::Outcome::Value && reply->value.typeId() == QMetaType::Bool
        && reply->value.toBool();
}

} // namespace

class TestLinuxFullscreenChannel : public QObject {
    Q_OBJECT
private slots:
    void coverageFollowsTheWindow()
    {
        QWindow window;
        window.setGeometry(100, 80, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const std::unique_ptr<NativeFullscreenChannel> channel = makeWindowFullscreenChannel(&window);
        QVERIFY(!covers(*channel));

        const std::optional<ChannelReply> entered = ask(*channel, QStringLiteral("enterNativeFullscreen"));
        QVERIFY(entered);
        QCOMPARE(entered->outcome, ChannelReply::Outcome::Value);
        QTRY_COMPARE(window.visibility(), QWindow::FullScreen);
        QTRY_VERIFY(covers(*channel));
        QTRY_COMPARE(window.geometry(), window.screen()->geometry());

        QVERIFY(ask(*channel, QStringLiteral("exitNativeFullscreen")));
        QTRY_COMPARE(window.visibility(), QWindow::Windowed);
        QTRY_VERIFY(!covers(*channel));
        QTRY_COMPARE(window.geometry().size(), QSize(400, 300));
        // Leaving a window that is not fullscreen changes nothing.
        QCOMPARE(ask(*channel, QStringLiteral("exitNativeFullscreen"))->outcome, ChannelReply::Outcome::Value);
        QCOMPARE(window.visibility(), QWindow::Windowed);
    }

    void cursorHidesAndShowsOncePerChange()
    {
        QWindow window;
        const std::unique_ptr<NativeFullscreenChannel> channel = makeWindowFullscreenChannel(&window);
        QVERIFY(!QGuiApplication::overrideCursor());
        ask(*channel, QStringLiteral("setCursorVisible"), false);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        ask(*channel, QStringLiteral("setCursorVisible"), false);
        ask(*channel, QStringLiteral("setCursorVisible"), true);
        QVERIFY(!QGuiApplication::overrideCursor());
        ask(*channel, QStringLiteral("setCursorVisible"), true);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void unknownMethodAndMissingWindow()
    {
        auto window = std::make_unique<QWindow>();
        const std::unique_ptr<NativeFullscreenChannel> channel = makeWindowFullscreenChannel(window.get());
        const std::optional<ChannelReply> unknown = ask(*channel, QStringLiteral("shrink"));
        QVERIFY(unknown);
        QCOMPARE(unknown->outcome, ChannelReply::Outcome::MissingImplementation);
        QVERIFY(unknown->message.contains(QStringLiteral("shrink")));

        window.reset();
        const std::optional<ChannelReply> gone = ask(*channel, QStringLiteral("isCoveringMonitor"));
        QVERIFY(gone);
        QCOMPARE(gone->outcome, ChannelReply::Outcome::PlatformError);
        QCOMPARE(gone->message, QStringLiteral("no window"));
    }
};

QTEST_MAIN(TestLinuxFullscreenChannel)
#include "tst_linux_fullscreen_channel.moc"
