// The watch page's window buttons against a window manager that only
// remembers: pin on top, maximise (following the window's own events),
// minimise, drag, and calls the window manager cannot carry out.
#include "RecordingWindowHost.h"
#include "WatchPageController.h"
#include "WatchWindowButtons.h"

#include <QRegularExpression>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// Members are built in order and destroyed in reverse, so the host exists before the controller
// takes its address and outlives it. Keep host first.
struct Page {
    RecordingWindowHost host;
    WatchPageController controller{VideoInfo{}, 1, std::nullopt, std::nullopt, &host};

    // Walks a state object through the calls a QML engine would make: classBegin, property
    // assignment, then componentComplete. Host flags that set-up should see must be set before
    // calling this. The result refers to the page's controller, so declare it after the Page.
    template <typename State>
    std::unique_ptr<State> make()
    {
        auto state = std::make_unique<State>();
        state->classBegin();
        state->setController(&controller);
        state->componentComplete();
        return state;
    }
};

} // namespace

class TestWatchWindowButtons : public QObject {
    Q_OBJECT
private slots:
    void pinOnTop()
    {
        Page page;
        page.host.alwaysOnTop = true;
        auto pin = page.make<PinOnTopButtonState>();
        // Set-up reads the window's state.
        QVERIFY(pin->pinned());

        // The expectation has to be registered before the toggle that logs; QtTest fails the test
        // if the message never arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\S+ WINDOW_ALWAYS_ON_TOP active=false$")));
        pin->togglePinOnTop();
        QVERIFY(!pin->pinned());
        QCOMPARE(page.host.calls.last(), QStringLiteral("setAlwaysOnTop 0"));

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("WINDOW_ALWAYS_ON_TOP active=true$")));
        pin->togglePinOnTop();
        QVERIFY(pin->pinned());
    }

    void maximizeFollowsTheWindow()
    {
        Page page;
        auto button = page.make<MaximizeButtonState>();
        // The spy starts after set-up, so it counts only later changes: two from the toggles, a
        // third from the drag area, a fourth from the restore.
        QSignalSpy changed(button.get(), &MaximizeButtonState::maximizedChanged);
        QVERIFY(!button->maximized());

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\S+ WINDOW_MAXIMIZE active=true$")));
        button->toggleMaximize();
        QVERIFY(button->maximized());
        // Comparing the whole list also proves that set-up recorded no call of its own.
        QCOMPARE(page.host.calls, QStringList{QStringLiteral("maximize")});

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("WINDOW_MAXIMIZE active=false$")));
        button->toggleMaximize();
        QVERIFY(!button->maximized());
        QCOMPARE(changed.size(), 2);

        // A double click on a drag area maximises: the button's icon follows the event.
        WatchWindowActions drag;
        drag.setController(&page.controller);
        drag.toggleMaximized();
        QVERIFY(page.host.maximized);
        QVERIFY(button->maximized());

        // A restore by other means: the resize makes it ask again.
        page.host.maximized = false;
        // Writing the field above announces nothing, so the button learns of the restore only
        // through this signal.
        emit page.host.resized(QSize(1280, 760));
        QVERIFY(!button->maximized());
        QCOMPARE(changed.size(), 4);
    }

    void aGoneButtonStoresNothing()
    {
        Page page;
        {
            // The inner scope destroys the button while host and controller live on, so the events
            // below are sent with its receiver already gone.
            auto button = page.make<MaximizeButtonState>();
        }
        // Events after the button went reach nobody.
        page.host.maximize();
        emit page.host.resized(QSize(10, 10));
        QVERIFY(page.host.maximized);
    }

    void failuresLeaveTheState()
    {
        Page page;
        page.host.alwaysOnTop = true;
        auto pin = page.make<PinOnTopButtonState>();
        auto button = page.make<MaximizeButtonState>();
        // Switched on only after both states are set up, so pinned starts true and maximized
        // false, and both must stay so.
        page.host.failing = true;
        button->toggleMaximize();
        QVERIFY(!button->maximized());
        QVERIFY(pin->pinned());
        WatchWindowActions actions;
        actions.setController(&page.controller);
        actions.toggleMaximized();
        QVERIFY(!page.host.maximized);
    }

    void minimizeAndDrag()
    {
        Page page;
        WatchWindowActions actions;
        actions.setController(&page.controller);
        actions.minimize();
        actions.startDrag();
        // In full screen a drag request is dropped: two startDrag calls leave one "startDragging"
        // in the list.
        page.host.fullScreen = true;
        actions.startDrag();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(page.host.calls, (QStringList{QStringLiteral("minimize"), QStringLiteral("startDragging")}));

        // Without a window nothing happens.
        WatchPageController alone(VideoInfo{}, 1, std::nullopt, std::nullopt);
        // Built by hand because make() always supplies a controller with a host.
        PinOnTopButtonState pin;
        pin.setController(&alone);
        pin.componentComplete();
        pin.togglePinOnTop();
        QVERIFY(!pin.pinned());
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestWatchWindowButtons)
#include "tst_watch_window_buttons.moc"
