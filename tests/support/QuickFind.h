#pragma once

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace tavik::test {

// The first item named `name` under `root`, delegates and pop-up content
// included (findChild misses those).
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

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
