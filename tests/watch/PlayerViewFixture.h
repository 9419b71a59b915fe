#pragma once

// A view of the watch page (the player view, or the page's layout with it)
// in a window of its own, its player session on the scripted fake player.
#include "AwaitTask.h"
#include "FakeClock.h"
#include "PlayerSession.h"
#include "QuickFind.h"
#include "SessionTestSupport.h"
#include "WatchPageController.h"
#include "playback/log/PlayerLog.h"
#include "playback/log/PlayerLogWriter.h"
#include "playback/session/PlayerViewState.h"
#include "settings/SettingsStore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace tavik::test {

inline bool shows(QQuickItem *item) { return item && item->isVisible(); }

inline VideoInfo playerTestTitle()
{
    VideoInfo video;
    video.id = QStringLiteral("1001");
    video.name = QStringLiteral("星海");
    video.lines = {PlayLine{"a", "线路一", {"第1集", "第2集"}}};
    return video;
}

struct PlayerWindow {
    VirtualTime time;
    TempDataDir data;
    EventList events = std::make_shared<QStringList>();
    std::shared_ptr<FakeMediaPlayerFactory> factory = std::make_shared<FakeMediaPlayerFactory>();
    std::unique_ptr<WatchPageController> controller;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> view;

    // `qml`: the file of the Tavik.Watch module to show, given the controller.
    explicit PlayerWindow(std::optional<QString> part, QSize size = QSize(1280, 720),
                          const QString &qml = QStringLiteral("PlayerView.qml"),
                          platform::WindowHost *host = nullptr,
                          std::shared_ptr<platform::NativeFullscreenChannel> channel = nullptr)
    {
        using namespace std::chrono_literals;
        SettingsStore::instance().resetForTest();
        SessionDependencies deps;
        deps.ensureMediaEngine = [] {};
        deps.playerFactory = factory.get();
        const QString base = data.base();
        deps.playerLogFile = [base] { return base + QStringLiteral("/probe.log"); };
        deps.prepareMediaCacheDir = [base] { return base + QStringLiteral("/cache"); };
        deps.needsCompatibilityDecoding = [] { return false; };
        auto list = events;
        auto wake = std::make_shared<FakeWakeLock::Script>();
        deps.displayWakeLock = [list, wake] { return std::make_unique<FakeWakeLock>(list, wake); };
        deps.currentViewerSession = [] { return emptySession(); };
        deps.fullscreenChannel = std::move(channel);
        PlayerSession::setDefaultDependencies(deps);

        controller = std::make_unique<WatchPageController>(playerTestTitle(), 1, QStringLiteral("a"), part, host);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavik/Watch/") + qml));
        if (component.isError()) {
            qWarning() << component.errors();
            return;
        }
        QObject *object = component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue(controller.get())}});
        if (!object)
            qWarning() << component.errors();
        view.reset(qobject_cast<QQuickItem *>(object));
        if (!view)
            return;
        view->setParentItem(window->contentItem());
        view->setSize(QSizeF(size));
        window->show();
    }
    ~PlayerWindow()
    {
        using namespace std::chrono_literals;
        view.reset();
        PlayerSession::setDefaultDependencies({});
        PlayerLogWriter::instance().waitForWrites(5s);
    }

    // The player view: the view itself, or the one the layout holds.
    QQuickItem *playerView() const
    {
        if (view && view->property("session").isValid())
            return view.get();
        return view ? view->property("player").value<QQuickItem *>() : nullptr;
    }
    PlayerSession *session() const { return playerView()->property("session").value<PlayerSession *>(); }
    PlayerViewState &state() const { return *session()->state(); }
    FakeMediaPlayer &player() const { return *factory->last(); }
    QQuickItem *item(const QString &name) const { return findItem(view.get(), name); }

    void play()
    {
        awaitTask(player().play());
        player().emitProperty("core-idle", false);
        player().emitProperty("paused-for-cache", false);
        player().emitProperty("pause", false);
    }
    // The player log's lines so far that start with `prefix`, without their stamps.
    QStringList logLines(const QString &prefix = {}) const
    {
        using namespace std::chrono_literals;
        if (state().context().log)
            state().context().log->flushPlayerLog();
        PlayerLogWriter::instance().waitForWrites(5s);
        QFile file(data.base() + QStringLiteral("/probe.log"));
        QStringList out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            const QString text = line.section(u' ', 1);
            if (text.startsWith(prefix))
                out.append(text);
        }
        return out;
    }
    // The start's settings are published (a test's own values come after them).
    bool waitForSettings() const
    {
        return QTest::qWaitFor([this] { return !logLines(QStringLiteral("SETTINGS_LOADED")).isEmpty(); });
    }

    // The pointer goes there first, as a viewer's does.
    void click(QQuickItem *target) { pointAndClickItem(*window, target); }
};

// Anywhere in the window, the popovers' panels in its overlay too.
inline QQuickItem *overlayItem(PlayerWindow &w, const QString &name)
{
    return findItem(w.window->contentItem(), name);
}

// The pointer onto `item` from a corner of the window, so that the move is a real one.
inline void hover(PlayerWindow &w, QQuickItem *item)
{
    QTest::mouseMove(w.window.get(), QPoint(5, 5));
    QTest::mouseMove(w.window.get(), centreOf(item));
}

} // namespace tavik::test
