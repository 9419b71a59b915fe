// The header bar as a viewer uses it: the search box and its width rules,
// the window buttons and drag areas, the history and settings pop-ups and
// the update dot.
#include "FakeClock.h"
#include "QmlWarnings.h"
#include "FakeWindowHost.h"
#include "HeaderBarState.h"
#include "HeaderMenuHooks.h"
#include "MainShellState.h"
#include "QuickFind.h"
#include "QuickItems.h"
#include "RootNavigator.h"
#include "SessionSource.h"
#include "ShellServices.h"
#include "services/LoginDialogHook.h"

#include <QCursor>
#include <QPointer>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <QtTest>
#include <memory>
#include <stdexcept>

using namespace tavik;
using namespace tavik::test;

namespace {

// The scene that HeaderWindow loads. The root hands its shell state out as a property, which is
// how the C++ side gets hold of it, and the header takes both its shell and its slice from that
// same object, so a change made through the controller shows in the bar under test.
const char *kHeader = R"(
import QtQuick
import Tavik.Shell
import Tavik.Views

Rectangle {
    id: root
    color: "#3A4046"
    readonly property MainShellState shellState: shellState
    MainShellState { id: shellState }
    HeaderBar {
        objectName: "header"
        width: root.width
        height: 64
        shell: shellState
        slice: shellState.controller.header
    }
    // Where the header's dialogs open, as above the program's shell.
    Item {
        id: routes
        anchors.fill: parent
        Component.onCompleted: RootNavigator.attach(routes)
    }
}
)";

// The pictures go beside the test program, whatever the working directory is. mkpath also succeeds
// when the folder is already there, so each save can call this.
QString screenDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/shell-screens");
    QDir().mkpath(dir);
    return dir;
}

// The header in a window of its own, on a shell whose services the test holds.
struct HeaderWindow {
    // Members are destroyed in reverse order, so the root item goes first, then the window, and
    // the engine that made the item goes last. Keep this order when adding fields.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
    // Not owned: it belongs to the QML scene and dies with root. It stays null when the scene
    // fails to load.
    MainShellState *shell = nullptr;

    explicit HeaderWindow(int width = 1280, int height = 420)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window = std::make_unique<QQuickWindow>();
        window->resize(width, height);
        QQmlComponent component(&engine);
        // The text has no file of its own, so the URL gives it a base for relative names and a
        // name in error messages.
        component.setData(kHeader, QUrl(QStringLiteral("qrc:/header-test.qml")));
        if (component.isError())
            qWarning() << component.errors();
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root)
            return;
        // This sets the visual parent, which puts the item on screen; the unique_ptr still owns
        // it.
        root->setParentItem(window->contentItem());
        root->setSize(QSizeF(width, height));
        shell = root->property("shellState").value<MainShellState *>();
        // The display's real pointer must not hover anything by itself.
        QCursor::setPos(window->screen(), window->screen()->geometry().bottomRight());
        window->show();
    }
    QQuickItem *item(const QString &name) const { return findItem(window->contentItem(), name); }
    // The root item is sized by hand and not bound to the window, so both widths have to change
    // together.
    void resize(int width)
    {
        window->resize(width, window->height());
        root->setWidth(width);
    }
    // Moves the pointer over the target until the condition holds, for at most 50 steps of 20 ms,
    // about one second. The position shifts by one pixel on every other step, so each move is a
    // real one. A condition that is always false makes it stay for the full time. A failed check
    // in here leaves only this helper, so callers test the result again.
    void hover(QQuickItem *target, const std::function<bool()> &until)
    {
        QVERIFY(target);
        const QPoint at = centreOf(target);
        for (int step = 0; step < 50 && !until(); ++step) {
            QTest::mouseMove(window.get(), at + QPoint(step % 2, 0));
            QTest::qWait(20);
        }
    }
    // The short wait lets pending changes reach the screen before the grab. A failed check marks
    // the test as failed but returns only from here.
    void save(const QString &name)
    {
        QTest::qWait(50);
        const QImage image = window->grabWindow();
        QVERIFY2(!image.isNull(), "grab failed");
        QVERIFY(image.save(screenDir() + QLatin1Char('/') + name));
    }
    const ShellState &state() const { return shell->controller()->state(); }
};

// Types text as key presses, one character at a time (CJK included).
void typeText(QWindow *window, const QString &text)
{
    // The character travels as the event's text with no key code, which is what lets CJK through.
    // The loop takes UTF-16 units, so a character outside the basic plane would arrive as two
    // halves.
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

SessionPtr signedInSession()
{
    auto session = std::make_shared<UserSession>();
    session->loggedIn = true;
    session->userId = QStringLiteral("7");
    session->displayName = QStringLiteral("lin");
    return session;
}

} // namespace

// Drives a real header with synthetic mouse and key events and reads the result from the shell
// state, the QML properties and the fakes below. The hooks are installed once and point at this
// object; init() puts the counters and the fake window back before each test, so the expected
// counts start from zero. Each test builds its own HeaderWindow, and with it a fresh shell.
class TestHeaderBar : public QObject {
    Q_OBJECT

    FakeWindowHost m_host;
    // The items passed as context to the close flow, kept for comparing identity; they belong to a
    // test's window and are gone once it ends.
    QList<QQuickItem *> m_closeFlows;
    int m_loginRequests = 0;
    // Kept from the latest login request, so that a test can deliver the sign-in at a moment of
    // its choosing.
    SessionCallback m_onSession;
    int m_updateDialogs = 0;

private slots:
    // The services object is shared by the whole process, so this must run before the first header
    // is built. The start-up loads are emptied, and the close flow is replaced by one that just
    // notes its context.
    void initTestCase()
    {
        ShellServices &services = ShellServices::current();
        services.sessions = std::make_shared<ValueSessionSource>();
        services.loadHeaderOpacity = {};
        services.saveHeaderOpacity = {};
        services.refreshUserOnStart = {};
        services.loadAnnouncementsOnStart = {};
        services.runCloseFlow = [this](QQuickItem *context) { m_closeFlows.append(context); };
        services.window = &m_host;
        // Reports the dialog as closed at once but keeps the session callback, so a test can tell
        // the request for a login apart from the sign-in that follows.
        setLoginDialogOpener([this](QObject *, SessionCallback onSession, std::function<void()> onClosed) {
            ++m_loginRequests;
            m_onSession = std::move(onSession);
            onClosed();
        });
        setUpdateDialogOpener([this](QQuickItem *) { ++m_updateDialogs; });
    }

    void init()
    {
        failOnOwnQmlWarnings();
        m_closeFlows.clear();
        m_loginRequests = 0;
        m_updateDialogs = 0;
        m_host.unmaximize();
        m_host.setFullScreen(false);
        m_host.drags = 0;
        m_host.minimizeCalls = 0;
        // Also drops the check left by an earlier update dot test, which refers to a counter local
        // to that test.
        setSilentUpdateCheck({});
    }

    // The width left for search is split between the box and the drag strip: nothing for the box
    // under 120, at most 360 above that, and the remainder drags. With 500 free, the box takes 360
    // and the strip 500 - 360 = 140.
    void searchBoxWidthRules_data()
    {
        QTest::addColumn<int>("free");
        QTest::addColumn<bool>("hasBox");
        QTest::addColumn<double>("boxWidth");
        QTest::addColumn<double>("dragWidth");
        QTest::newRow("under 120: the whole strip drags") << 100 << false << 0.0 << 100.0;
        QTest::newRow("exactly 120") << 120 << true << 120.0 << 0.0;
        QTest::newRow("between 120 and 360: all of it") << 200 << true << 200.0 << 0.0;
        QTest::newRow("over 360: 360 and the rest drags") << 500 << true << 360.0 << 140.0;
    }

    void searchBoxWidthRules()
    {
        QFETCH(int, free);
        QFETCH(bool, hasBox);
        QFETCH(double, boxWidth);
        QFETCH(double, dragWidth);
        HeaderWindow header;
        QVERIFY(header.shell);
        QVERIFY(QTest::qWaitForWindowExposed(header.window.get()));
        QQuickItem *area = header.item(QStringLiteral("header-search-area"));
        QVERIFY(area);
        // Everything in the header but the search area keeps its width, so measuring it once lets
        // the test ask for an exact free width. If the area were 700 wide in the 1280 window,
        // fixed would be 580, and a window of 780 would leave 200.
        const int fixed = header.window->width() - qRound(area->width());
        // Guards the measurement: an area not yet laid out beside its neighbours would give a
        // wrong base for the resize.
        QVERIFY(fixed > 400);
        header.resize(fixed + free);
        QTRY_COMPARE(area->width(), double(free));
        QQuickItem *box = header.item(QStringLiteral("home-search-input"));
        QQuickItem *drag = header.item(QStringLiteral("header-search-drag"));
        QCOMPARE(box->isVisible(), hasBox);
        // The box's size matters only while it shows; the strip's width is checked in all rows.
        if (hasBox) {
            QCOMPARE(box->width(), boxWidth);
            QCOMPARE(box->height(), 36.0);
        }
        QCOMPARE(drag->width(), dragWidth);
        if (free == 100) {
            header.save(QStringLiteral("header-narrow.png"));
            // The freed strip still drags the window.
            const QPoint at = centreOf(drag);
            QVERIFY(waitForWindowReady(header.window.get()));
            QTest::mousePress(header.window.get(), Qt::LeftButton, Qt::NoModifier, at);
            // The pointer travels 48 px in steps of 8, far enough to count as a drag and not a
            // click. The several moves must still start just one window drag.
            for (int step = 1; step <= 6; ++step)
                QTest::mouseMove(header.window.get(), at + QPoint(step * 8, 0));
            QTest::mouseRelease(header.window.get(), Qt::LeftButton, Qt::NoModifier, at + QPoint(48, 0));
            QCOMPARE(m_host.drags, 1);
        }
    }

    // Follows one text through the box and the shell state in both directions: typing writes the
    // state, a page change or the clear button empties both. The steps build on each other, since
    // focus and page carry over from one to the next.
    void typingFollowsTheShell()
    {
        HeaderWindow header;
        QVERIFY(QTest::qWaitForWindowExposed(header.window.get()));
        QQuickItem *box = header.item(QStringLiteral("home-search-input"));
        QQuickItem *clear = header.item(QStringLiteral("home-search-clear"));
        QVERIFY(box && clear);
        QVERIFY(!clear->isVisible());
        clickAt(header.window.get(), centreOf(box));
        QTRY_VERIFY(box->hasActiveFocus());
        // The blanks around the word tell the two values apart: the search text keeps them, while
        // the keyword sent with Enter is trimmed.
        typeText(header.window.get(), QStringLiteral(" 星海 "));
        QCOMPARE(header.state().searchText(), QStringLiteral(" 星海 "));
        QVERIFY(clear->isVisible());
        header.save(QStringLiteral("header-typing.png"));
        QTest::keyClick(header.window.get(), Qt::Key_Return);
        QCOMPARE(header.state().pageName(), QStringLiteral("搜索"));
        QCOMPARE(header.state().searchKeyword(), QStringLiteral("星海"));
        QCOMPARE(box->property("text").toString(), QStringLiteral(" 星海 "));

        // Another page empties the box, the caret at its start.
        header.shell->goHome();
        QTRY_COMPARE(box->property("text").toString(), QString());
        QCOMPARE(box->property("cursorPosition").toInt(), 0);
        QVERIFY(!clear->isVisible());

        // No click comes first: leaving the search page has emptied the box but left the keyboard
        // in it.
        typeText(header.window.get(), QStringLiteral("abc"));
        QTRY_VERIFY(clear->isVisible());
        clickAt(header.window.get(), centreOf(clear));
        QTRY_COMPARE(box->property("text").toString(), QString());
        QCOMPARE(header.state().searchText(), QString());
        // Clearing also gives up the keyboard, which is why the next step has to click the box
        // again.
        QVERIFY(!box->hasActiveFocus());
        QVERIFY(!clear->isVisible());

        // A blank keyword leaves the page as it is.
        clickAt(header.window.get(), centreOf(box));
        // Three blanks trim to nothing, so Enter must neither open the search page nor set a
        // keyword.
        typeText(header.window.get(), QStringLiteral("   "));
        QTest::keyClick(header.window.get(), Qt::Key_Return);
        QCOMPARE(header.state().pageName(), QStringLiteral("首页"));
        QCOMPARE(header.state().searchKeyword(), QString());

        // A tap on the header outside the box takes its focus.
        clickAt(header.window.get(), centreOf(header.item(QStringLiteral("header-drag-gap"))));
        QTRY_VERIFY(!box->hasActiveFocus());
    }

    void captionButtonsDriveTheWindow()
    {
        HeaderWindow header;
        QVERIFY(QTest::qWaitForWindowExposed(header.window.get()));
        QQuickItem *maximize = header.item(QStringLiteral("caption-maximize"));
        QQuickItem *minimize = header.item(QStringLiteral("caption-minimize"));
        QQuickItem *close = header.item(QStringLiteral("caption-close"));
        QVERIFY(maximize && minimize && close);
        QCOMPARE(close->width(), 40.0);
        QCOMPARE(maximize->width(), 38.0);
        QCOMPARE(minimize->height(), 38.0);
        // Remembered to show that the icon changes when maximized and returns to the very same one
        // afterwards, without fixing which glyph it is.
        const QString maximizeGlyph = maximize->property("glyph").toString();

        clickAt(header.window.get(), centreOf(maximize));
        QVERIFY(m_host.isMaximized());
        QVERIFY(maximize->property("maximized").toBool());
        QVERIFY(maximize->property("glyph").toString() != maximizeGlyph);
        clickAt(header.window.get(), centreOf(maximize));
        QVERIFY(!m_host.isMaximized());
        QCOMPARE(maximize->property("glyph").toString(), maximizeGlyph);

        // A double click on an empty part toggles too; the button follows the event.
        QVERIFY(waitForWindowReady(header.window.get()));
        QTest::mouseDClick(header.window.get(), Qt::LeftButton, Qt::NoModifier,
                           centreOf(header.item(QStringLiteral("header-drag-logo"))));
        QTRY_VERIFY(m_host.isMaximized());
        QTRY_VERIFY(maximize->property("maximized").toBool());
        // A change from outside (the window manager) reaches the button.
        m_host.unmaximize();
        // Checked without waiting: the button has to follow the host's change within the call
        // itself.
        QVERIFY(!maximize->property("maximized").toBool());

        clickAt(header.window.get(), centreOf(minimize));
        QCOMPARE(m_host.minimizeCalls, 1);

        clickAt(header.window.get(), centreOf(close));
        QCOMPARE(m_closeFlows.size(), 1);
        // The context handed to the close flow is the button that was clicked.
        QCOMPARE(m_closeFlows.first(), close);
    }

    void dragAreasMoveTheWindowUnlessFullscreen()
    {
        HeaderWindow header;
        QVERIFY(QTest::qWaitForWindowExposed(header.window.get()));
        // Presses at the item's centre and moves in six steps to 48 px right and 12 px down, where
        // it lets go. The host's drag count tells whether the window took it.
        const auto drag = [&](const QString &name) {
            const QPoint at = centreOf(header.item(name));
            QVERIFY(waitForWindowReady(header.window.get()));
            QTest::mousePress(header.window.get(), Qt::LeftButton, Qt::NoModifier, at);
            for (int step = 1; step <= 6; ++step)
                QTest::mouseMove(header.window.get(), at + QPoint(step * 8, step * 2));
            QTest::mouseRelease(header.window.get(), Qt::LeftButton, Qt::NoModifier, at + QPoint(48, 12));
        };
        drag(QStringLiteral("header-drag-logo"));
        QCOMPARE(m_host.drags, 1);
        drag(QStringLiteral("header-search-drag"));
        QCOMPARE(m_host.drags, 2);
        m_host.setFullScreen(true);
        drag(QStringLiteral("header-drag-gap"));
        // Still 2 from the drags before: in full screen the same gesture must not start a move.
        QCOMPARE(m_host.drags, 2);
    }

    void historyPopupSignedOutLeadsToLogin()
    {
        HeaderWindow header;
        QVERIFY(QTest::qWaitForWindowExposed(header.window.get()));
        QQuickItem *history = header.item(QStringLiteral("header-history"));
        QVERIFY(history);
        header.hover(history, [&] { return history->property("open").toBool(); });
        QVERIFY(history->property("open").toBool());
        QQuickItem *message = nullptr;
        // The lookup sits inside the retried condition because the prompt may appear a little
        // after the pop-up opens; each try searches afresh.
        QTRY_VERIFY((message = header.item(QStringLiteral("login-prompt-message"))));
        QCOMPARE(message->property("text").toString(), QStringLiteral("你还未登录账号，无法查看历史记录。"));
        QQuickItem *panel = header.item(QStringLiteral("header-history-panel"));
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->width(), 400.0);
        // Centred under the anchor.
        const QPointF anchorCentre = history->mapToScene(QPointF(history->width() / 2, 0));
        const QPointF panelLeft = panel->mapToScene(QPointF(0, 0));
        // The panel was just found to be 400 wide, so its centre is its left edge plus 200.
        // Rounding allows for half pixels.
        QCOMPARE(qRound(panelLeft.x() + 200), qRound(anchorCentre.x()));
        header.save(QStringLiteral("header-history-signed-out.png"));

        // A guarded pointer, because the pop-up could close and delete the button during the hover
        // that follows; the second check would then see null instead of a dangling pointer.
        QPointer<QQuickItem> login = header.item(QStringLiteral("login-prompt-button"));
        QVERIFY(login);
        // Never satisfied on purpose: the pointer rests on the button for about a second, long
        // enough to show that the pop-up stays open after the pointer has left its anchor.
        header.hover(login, [] { return false; });
        QVERIFY(login);
        clickAt(header.window.get(), centreOf(login));
        QTRY_COMPARE(m_loginRequests, 1);
        QVERIFY(!history->property("open").toBool());

        // The sign-in reaches the shell and the header.
        QVERIFY(m_onSession);
        // Arrives after the dialog was reported closed, and must still reach the shell state and
        // then the user item.
        m_onSession(signedInSession());
        QVERIFY(header.state().session()->loggedIn);
        QQuickItem *user = header.item(QStringLiteral("header-user-placeholder"));
        QVERIFY(user);
        QTRY_VERIFY(user->property("signedIn").toBool());
    }

    void settingsMenuOpensItsDialogs()
    {
        HeaderWindow header;
        QVERIFY(QTest::qWaitForWindowExposed(header.window.get()));
        // Set before the dialog opens, so that finding 0.6 on its page shows the value came from
        // the shell.
        header.shell->controller()->applyHeaderOpacity(0.6);
        QQuickItem *settings = header.item(QStringLiteral("header-settings"));
        // Being open is not enough for a click, so this also waits for the menu row to be there
        // and visible.
        const auto openMenu = [&] {
            header.hover(settings, [&] { return settings->property("open").toBool(); });
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = header.item(QStringLiteral("header-menu-settings"))) && row->isVisible());
        };
        openMenu();
        QQuickItem *panel = header.item(QStringLiteral("header-settings-panel"));
        QVERIFY(panel);
        QCOMPARE(panel->width(), 180.0);
        // Right edges aligned, the arrow 8 px from the card's right edge.
        const double anchorRight = settings->mapToScene(QPointF(settings->width(), 0)).x();
        QCOMPARE(qRound(panel->mapToScene(QPointF(panel->width(), 0)).x()), qRound(anchorRight));
        QQuickItem *arrow = findItem(panel, QStringLiteral("popover-arrow"));
        QVERIFY(arrow);
        QCOMPARE(panel->width() - (arrow->x() + arrow->width()), 8.0);
        header.save(QStringLiteral("header-settings-menu.png"));

        QQuickItem *row = header.item(QStringLiteral("header-menu-settings"));
        QVERIFY(row);
        header.hover(row, [] { return false; });
        clickAt(header.window.get(), centreOf(row));
        // The shell's own settings dialog, showing the header's opacity.
        QTRY_COMPARE(RootNavigator::instance()->routeCount(), 1);
        QVERIFY(!settings->property("open").toBool());
        QQuickItem *dialog = RootNavigator::instance()->topRoute()->item();
        QCOMPARE(dialog->objectName(), QStringLiteral("settings-dialog"));
        QQuickItem *page = findItem(dialog, QStringLiteral("settings-page"));
        QVERIFY(page);
        QCOMPARE(page->property("headerOpacity").toDouble(), 0.6);
        // The dialog's slider reaches the shell.
        QVERIFY(QMetaObject::invokeMethod(page, "headerOpacityEdited", Q_ARG(double, 0.25)));
        QCOMPARE(header.state().headerOpacity(), 0.25);
        RootNavigator::instance()->topRoute()->close();
        // The navigator is a single shared instance, so the dialog has to be gone before the menu
        // is used again and before other tests count routes.
        QTRY_COMPARE(RootNavigator::instance()->routeCount(), 0);

        openMenu();
        QQuickItem *update = header.item(QStringLiteral("header-menu-update"));
        QVERIFY(update);
        header.hover(update, [] { return false; });
        clickAt(header.window.get(), centreOf(update));
        QTRY_COMPARE(m_updateDialogs, 1);
        QVERIFY(!settings->property("open").toBool());
    }

    void updateDotAfterTheSilentCheck_data()
    {
        QTest::addColumn<int>("outcome"); // 1 newer, 0 none, -1 fails
        QTest::addColumn<bool>("dot");
        QTest::newRow("a newer version") << 1 << true;
        QTest::newRow("up to date") << 0 << false;
        QTest::newRow("the check fails") << -1 << false;
    }

    void updateDotAfterTheSilentCheck()
    {
        QFETCH(int, outcome);
        QFETCH(bool, dot);
        // Created before the header, so that the delay before the check runs on this clock and the
        // test need not wait for it.
        VirtualTime time;
        int checks = 0;
        // Installed before the header is built, as the check belongs to its start-up. A negative
        // outcome throws inside the coroutine, so the failure reaches whoever awaits the task.
        setSilentUpdateCheck([outcome, &checks]() -> QCoro::Task<bool> {
            ++checks;
            if (outcome < 0)
                throw std::runtime_error("feed unreachable");
            co_return outcome > 0;
        });
        HeaderWindow header;
        QVERIFY(QTest::qWaitForWindowExposed(header.window.get()));
        QQuickItem *badge = header.item(QStringLiteral("settings-update-dot"));
        QVERIFY(badge);
        // The two advances pin the delay to exactly 3000 ms: nothing has run at 2999, and one more
        // millisecond starts the check.
        time.advance(std::chrono::milliseconds(2999));
        QCOMPARE(checks, 0);
        QVERIFY(!badge->isVisible());
        time.advance(std::chrono::milliseconds(1));
        QCOMPARE(checks, 1);
        QTRY_COMPARE(badge->isVisible(), dot);
        if (dot) {
            QQuickItem *settings = header.item(QStringLiteral("header-settings"));
            header.hover(settings, [&] { return settings->property("open").toBool(); });
            QQuickItem *update = nullptr;
            // The dot on the settings button has to lead somewhere: the update row in the menu
            // must carry it as well.
            QTRY_VERIFY((update = header.item(QStringLiteral("header-menu-update"))) && update->isVisible());
            QVERIFY(update->property("showDot").toBool());
            header.save(QStringLiteral("header-update-dot.png"));
        }
        // Another minute brings no second check, whether the first found something, found nothing
        // or failed.
        time.advance(std::chrono::milliseconds(60000));
        QCOMPARE(checks, 1);
    }

    // The bar starts fully transparent, and opacity 1.0 must give the exact solid colour; a QColor
    // made from three parts has full alpha, so the comparison covers the opacity too.
    void opacityPaintsTheBackground()
    {
        HeaderWindow header;
        QVERIFY(QTest::qWaitForWindowExposed(header.window.get()));
        QQuickItem *bar = header.item(QStringLiteral("header"));
        QCOMPARE(bar->property("color").value<QColor>().alpha(), 0);
        header.shell->controller()->applyHeaderOpacity(1.0);
        QTRY_COMPARE(bar->property("color").value<QColor>(), QColor(0x21, 0x24, 0x26));
        header.save(QStringLiteral("header-opaque.png"));
    }
};

QTEST_MAIN(TestHeaderBar)
#include "tst_header_bar.moc"
