// The keyboard across the root navigator's routes: whatever had it when a
// route came (the player's shortcuts, a text field) has it again once that
// route closes, for a dialog, a page above a page and a dialog on that page,
// also when the route's content took the keyboard as it was made, and also
// when the window was not the active one meanwhile.
#include "QuickFind.h"
#include "RootNavigator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {

// A route's content: a focus scope named `name` that takes the keyboard when
// made, with a text field inside.
QByteArray routeSource(const QString &name, bool takesKeyboard)
{
    return QStringLiteral("import QtQuick\n"
                          "FocusScope { objectName: \"%1\"; width: 400; height: 300; focus: true\n"
                          "  Component.onCompleted: if (%2) forceActiveFocus()\n"
                          "  TextInput { objectName: \"%1-field\"; width: 200; height: 30 }\n"
                          "}\n")
        .arg(name, takesKeyboard ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

struct Routes {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> host;
    std::vector<std::unique_ptr<QQmlComponent>> components;

    Routes()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(routeSource(QStringLiteral("shell"), false), QUrl());
        host.reset(qobject_cast<QQuickItem *>(component.create()));
        host->setParentItem(window.contentItem());
        host->setSize(QSizeF(1280, 760));
        window.resize(1280, 760);
        window.show();
        RootNavigator::instance()->attach(host.get());
    }
    ~Routes()
    {
        while (NavigatorRoute *top = RootNavigator::instance()->topRoute())
            top->close();
        // The closed routes go now, while their engine still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RootNavigator::instance()->attach(nullptr);
    }
    NavigatorRoute *push(const QString &name, bool dialog)
    {
        auto &component = components.emplace_back(std::make_unique<QQmlComponent>(&engine));
        component->setData(routeSource(name, true), QUrl());
        return dialog ? RootNavigator::instance()->showDialog(component.get())
                      : RootNavigator::instance()->pushPage(component.get());
    }
    QQuickItem *item(const QString &name) const { return findItem(window.contentItem(), name); }
};

} // namespace

class TestRootNavigator : public QObject {
    Q_OBJECT
private slots:
    // "page:a" pushes a page, "dialog:d" shows a dialog, "close" closes the
    // top route; "focus:x" gives x the keyboard. After each close, `holder`
    // has it (in order).
    void keyboardComesBack_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("holders");
        QTest::newRow("dialog over a page")
            << "page:a dialog:d close" << QStringList{"a"};
        QTest::newRow("page above a page") << "page:a page:b close" << QStringList{"a"};
        QTest::newRow("dialog on the page above")
            << "page:a page:b dialog:d close close" << QStringList{"b", "a"};
        QTest::newRow("a text field had it") << "page:a focus:a-field dialog:d close" << QStringList{"a-field"};
        QTest::newRow("the shell's field") << "focus:shell-field page:a close" << QStringList{"shell-field"};
    }
    void keyboardComesBack()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, holders);
        Routes routes;
        QVERIFY(QTest::qWaitForWindowExposed(&routes.window));
        routes.window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&routes.window));
        qsizetype next = 0;
        for (const QString &step : steps.split(u' ')) {
            const QString what = step.section(u':', 0, 0);
            const QString name = step.section(u':', 1);
            if (what == QStringLiteral("page") || what == QStringLiteral("dialog")) {
                QVERIFY(routes.push(name, what == QStringLiteral("dialog")));
                QTRY_VERIFY(routes.item(name)->hasActiveFocus());
            } else if (what == QStringLiteral("focus")) {
                routes.item(name)->forceActiveFocus();
                QVERIFY(routes.item(name)->hasActiveFocus());
            } else {
                RootNavigator::instance()->topRoute()->close();
                QQuickItem *holder = routes.item(holders.value(next++));
                QVERIFY(holder);
                QTRY_VERIFY2(holder->hasActiveFocus(),
                             qPrintable(QStringLiteral("the keyboard is with ")
                                        + (routes.window.activeFocusItem()
                                               ? routes.window.activeFocusItem()->objectName()
                                               : QStringLiteral("nothing"))));
            }
        }
        QCOMPARE(next, holders.size());
    }

    // A dialog shown while another window is active: closing it gives the
    // page its keyboard back for when the window is active again.
    void keyboardComesBackToAnInactiveWindow()
    {
        Routes routes;
        QVERIFY(QTest::qWaitForWindowExposed(&routes.window));
        routes.window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&routes.window));
        QVERIFY(routes.push(QStringLiteral("a"), false));
        QTRY_VERIFY(routes.item(QStringLiteral("a"))->hasActiveFocus());

        QQuickWindow other;
        other.resize(200, 200);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(routes.push(QStringLiteral("d"), true));
        RootNavigator::instance()->topRoute()->close();
        other.close();
        routes.window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&routes.window));
        QTRY_VERIFY(routes.item(QStringLiteral("a"))->hasActiveFocus());
    }
};

QTEST_MAIN(TestRootNavigator)
#include "tst_root_navigator.moc"
