#pragma once

#include "CatalogCaches.h"
#include "PageCatalog.h"
#include "PictureCache.h"
#include "QuickFind.h"
#include "TempDataDir.h"
#include "WatchNavigation.h"

#include <QCursor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace tavik::test {

// Every item under `root` whose name starts with `prefix`, depth first.
inline QList<QQuickItem *> findAllItems(QQuickItem *root, const QString &prefix)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->objectName().startsWith(prefix))
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found.append(findAllItems(child, prefix));
    return found;
}

// One catalogue view (a page, the channel bar) of the module in a window of
// its own, 1280 × 760 as the shell shows pages. `configure` sets the view's
// properties before the window is shown.
struct PageWindow {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> page;

    explicit PageWindow(const QString &qmlFile, const std::function<void(QQuickItem *)> &configure = {},
                        QSize size = QSize(1280, 760))
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavik/Catalog/") + qmlFile));
        if (component.isError())
            qWarning() << component.errors();
        page.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!page)
            return;
        page->setParentItem(window->contentItem());
        page->setSize(QSizeF(size));
        if (configure)
            configure(page.get());
        // The display's real pointer starts at the screen's centre; its late
        // enter events would hover whatever lies there.
        const QRect screen = window->screen()->geometry();
        QCursor::setPos(window->screen(), screen.bottomRight());
        window->show();
        QTest::mouseMove(window.get(), QPoint(5, 5));
    }

    QQuickItem *item(const QString &name) const { return findItem(page.get(), name); }
    // Points at the item until `done` holds (a real pointer's enter events
    // arrive late under Xvfb).
    bool pointAt(QQuickItem *target, const std::function<bool()> &done)
    {
        if (!target)
            return false;
        const QPoint centre = centreOf(target);
        for (int step = 0; step < 50 && !done(); ++step) {
            QTest::mouseMove(window.get(), centre + QPoint(step % 2, 0));
            QTest::qWait(20);
        }
        return done();
    }
};

// What every catalogue page test keeps for its run: a private data folder
// and the titles the views opened.
struct CatalogPageRun {
    std::unique_ptr<TempDataDir> data;
    QList<QString> opened;

    // In initTestCase, once the stand-in is known to be built.
    void start()
    {
        data = std::make_unique<TempDataDir>();
        setWatchPageOpener([this](const WatchPageRequest &request) { opened.append(request.video.id); });
    }
    // In init: each case starts from empty caches.
    void reset()
    {
        clearCatalogCaches();
        PictureCache::instance().clear();
        opened.clear();
    }
    // In cleanup.
    static void finish() { setPageCatalog(nullptr); }
};

} // namespace tavik::test
