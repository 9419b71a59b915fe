#pragma once

#include "QuickItems.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace tavik::test {

// A window takes a viewer's clicks and keys only once it is exposed and
// active; on a loaded machine it can be neither for a while after show().
[[nodiscard]] inline bool waitForWindowReady(QWindow *window)
{
    if (!window)
        return false;
    if (window->isExposed() && window->isActive())
        return true;
    window->requestActivate();
    return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window);
}

// A viewer's left click at `at` (window coordinates), on a window ready for it.
inline void clickAt(QWindow *window, QPoint at, Qt::KeyboardModifiers modifiers = {})
{
    QVERIFY2(waitForWindowReady(window), "the window did not become active and exposed");
    QTest::mouseClick(window, Qt::LeftButton, modifiers, at);
}

// Where a viewer would see the item once its view has laid out. A state
// change shows an item before its columns and rows have placed it (they
// settle at the next polish), so its place is read only after the pending
// polish of every ancestor, top down, has run and two reads a frame apart
// agree.
inline QPoint settledCentreOf(QQuickItem *item)
{
    QPoint centre;
    const bool settled = QTest::qWaitFor([&] {
        QList<QQuickItem *> chain;
        for (QQuickItem *at = item; at; at = at->parentItem())
            chain.prepend(at);
        for (QQuickItem *at : std::as_const(chain))
            at->ensurePolished();
        const QPoint now = centreOf(item);
        const bool same = now == centre;
        centre = now;
        if (!same)
            QTest::qWait(16);
        return same;
    }, 2000);
    // An item that keeps moving (an animation that loops) is clicked where it
    // was last seen; the test's own check of what the click did says more
    // than a failure here would.
    if (!settled)
        qWarning("settledCentreOf: %s kept moving", qPrintable(item->objectName()));
    return centre;
}

// A viewer's click on the middle of the item. The window is made ready
// first: waiting for it runs the event loop, and an item that is still
// growing in or being laid out would move away from a place read before.
inline void clickItem(QQuickWindow &window, QQuickItem *item)
{
    QVERIFY(item);
    QVERIFY2(waitForWindowReady(&window), "the window did not become active and exposed");
    clickAt(&window, settledCentreOf(item));
}

// The same, with the pointer arriving first as a viewer's does, so that
// what shows on hover has seen it before the press.
inline void pointAndClickItem(QQuickWindow &window, QQuickItem *item)
{
    QVERIFY(item);
    QVERIFY2(waitForWindowReady(&window), "the window did not become active and exposed");
    const QPoint at = settledCentreOf(item);
    QTest::mouseMove(&window, at);
    clickAt(&window, at);
}

// Saves what the window shows under the test's folder `folder`, once the
// animations have settled.
inline void saveScreen(QQuickWindow &window, const QString &folder, const QString &name)
{
    QTest::qWait(250);
    const QString dir = QCoreApplication::applicationDirPath() + QLatin1Char('/') + folder;
    QDir().mkpath(dir);
    const QImage image = window.grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(dir + QLatin1Char('/') + name));
}

} // namespace tavik::test
