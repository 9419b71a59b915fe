// The VIP purchase dialog as a viewer meets it, on the stand-in service:
// signed in with the demo account, the plans, the payment code, the code
// scanned, paid, and the session handed on with the new grant, no payment
// code left in any log or file.
#include "AwaitTask.h"
#include "QmlWarnings.h"
#include "FakeClock.h"
#include "LoginApi.h"
#include "QuickFind.h"
#include "SecretsLeft.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "VipPurchaseDialogState.h"
#include "VipPurchaseScreen.h"
#include "services/Membership.h"
#include "views/RootNavigator.h"
#include "shell/RootView.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

// The purchase runs in a shown window: sign-in, the dialog with its first payment code, a change
// of plan, the polls up to paid, and a search for leftover codes. The account services are shared
// by pointer, so they are set before the dialog opens and taken back at the end. Time is moved by
// hand once the window is up, and each step waits for the state the next one needs.
class TestVipDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so the QML warnings check is in place before
    // the dialog is loaded.
    void init() { failOnOwnQmlWarnings(); }

    void buysAPlanThroughToPaid()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service library is not built");
        TempDataDir data;
        // Starts before the sign-in, so the final search for the payment codes covers the messages
        // of the whole purchase.
        MessageCapture messages;
        StandInService service;
        // The account code gets plain pointers to services owned by the local `service`, which is
        // why they are set back to null before it goes out of scope.
        setAccountAuth(&service.auth());
        setAccountCatalog(&service.catalog());
        const SessionPtr signedIn = awaitTask(service.auth().submitPasswordLogin(
            QStringLiteral("demo@tavik.test"), QStringLiteral("tavik-demo-2024"), false));
        QVERIFY(signedIn && signedIn->loggedIn);

        RootView::applyTheme();
        QQuickWindow window;
        QQmlComponent host(&RootView::engine());
        // The host attaches its route item when the component completes, so the navigator has a
        // place for the dialog by the time create() returns.
        host.setData("import QtQuick\nimport Tavik.Shell\nimport Tavik.Views\n"
                     "Rectangle { color: Theme.background\n"
                     "  Item { id: routes; anchors.fill: parent }\n"
                     "  Component.onCompleted: RootNavigator.attach(routes) }",
                     QUrl(QStringLiteral("qrc:/tests/vip-host.qml")));
        // Owned here, since setParentItem() sets the visual parent and not the owner. As `root` is
        // declared after `window`, it is destroyed first.
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(host.create()));
        QVERIFY2(root, qPrintable(host.errorString()));
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(1280, 760));
        window.resize(1280, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto shot = [&window](const char *name) {
            saveScreen(window, QStringLiteral("account-screens"), QLatin1String(name));
        };

        // Set up after the sign-in and the window's exposure, so those waits run before the clock
        // is taken over.
        VirtualTime time;
        QList<SessionPtr> handed;
        bool finished = false;
        // Runs the dialog's task in the background and notes its end. The lambda has no captures,
        // because the lambda object is gone after this statement; the task and the reference are
        // parameters and so live in the coroutine's frame.
        [](auto task, bool &done) -> QCoro::Task<> {
            co_await task;
            done = true;
        }(showVipPurchaseDialog(&window, signedIn, [&handed](SessionPtr s) { handed << s; }), finished);
        QQuickItem *dialog = findVisibleItem(window.contentItem(), QStringLiteral("vip-dialog"));
        QVERIFY(dialog);
        auto *state = dialog->findChild<VipPurchaseDialogState *>();
        QVERIFY(state);
        // The code appears after the plans have loaded and the first order has been answered, so
        // this one wait covers both replies.
        QTRY_VERIFY(findVisibleItem(window.contentItem(), QStringLiteral("vip-qr-code")));
        QVERIFY(!state->qrContent().isEmpty());
        QCOMPARE(state->statusText(), QStringLiteral("请使用手机扫码支付"));
        QVERIFY(state->selectedPlanId() != 0);
        const QString uid = findVisibleItem(window.contentItem(), QStringLiteral("vip-viewer-uid"))->property("text").toString();
        // The dialog shows the user id, or the account name when the id is empty.
        QCOMPARE(uid, signedIn->userId.isEmpty() ? signedIn->account : signedIn->userId);
        shot("vip-dialog.png");

        // Another plan: a new order, a new code.
        const QVariantList plans = state->planList();
        QVERIFY(plans.size() >= 2);
        const qint64 other = plans.at(1).toMap().value(QStringLiteral("id")).toLongLong();
        const QString firstCode = state->qrContent();
        QQuickItem *card = findVisibleItem(window.contentItem(), QStringLiteral("vip-plan-%1").arg(other));
        QVERIFY(card);
        // The point 80, 80 lies inside the card and is turned into window coordinates, so the
        // click goes through normal event delivery.
        clickAt(&window, card->mapToScene(QPointF(80, 80)).toPoint());
        // Both conditions matter: a code that has merely been cleared also differs from the first
        // one, although the new order has not arrived.
        QTRY_VERIFY(!state->qrContent().isEmpty() && state->qrContent() != firstCode);
        QCOMPARE(state->selectedPlanId(), other);
        const QString secondCode = state->qrContent();

        // The stand-in's phone: pending twice, scanned twice, then paid. Each
        // poll's time comes once the reply before it has been read and the
        // next poll is waiting for it.
        const auto pollUntil = [&](const std::function<bool()> &done) {
            // Six rounds bound the loop, so a state that never comes ends it instead of hanging
            // the test. A failed wait leaves just this lambda, which is why each use is followed
            // by a check of its own.
            for (int i = 0; i < 6 && !done(); ++i) {
                QTRY_VERIFY(done() || state->hasPendingPoll());
                // The wait above also ends when `done` has become true, and then no more time may
                // pass.
                if (!done())
                    time.advance(1500ms);
            }
        };
        // Two pending replies come before the first scanned one, so this takes three polls. The
        // second scanned reply and the paid one are left for the next call.
        pollUntil([&] { return state->statusText().startsWith(QStringLiteral("已扫码")); });
        QTRY_COMPARE(state->statusText(), QStringLiteral("已扫码，等待手机端完成支付"));
        shot("vip-dialog-scanned.png");
        pollUntil([&] { return !handed.isEmpty(); });
        QTRY_COMPARE(handed.size(), 1);
        QTRY_VERIFY(finished);
        QVERIFY(!findVisibleItem(window.contentItem(), QStringLiteral("vip-dialog")));
        QVERIFY(hasAnyActiveVip(*handed.first()));
        QCOMPARE(RootNavigator::instance()->routeCount(), 0);
        // What the payment codes showed is left nowhere of ours.
        for (const QString &code : {firstCode, secondCode})
            QCOMPARE(placesHolding(data.base(), messages.messages(), code), QStringList());

        setAccountAuth(nullptr);
        setAccountCatalog(nullptr);
    }
};

QTEST_MAIN(TestVipDialog)
#include "tst_vip_dialog.moc"
