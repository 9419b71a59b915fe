#pragma once

#include "QuickItems.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace tavik::test {

// A viewer's click on the middle of the item.
inline void clickItem(QQuickWindow &window, QQuickItem *item)
{
    QVERIFY(item);
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(item));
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
