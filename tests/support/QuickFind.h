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

// A viewer's click on the middle of the item.
inline void clickItem(QQuickWindow &window, QQuickItem *item)
{
    QVERIFY(item);
    clickAt(&window, centreOf(item));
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
