#pragma once

#include "QuickFind.h"
#include "RootView.h"

#include <QQmlComponent>
#include <memory>

namespace tavik::test {

// The program's root view (the main shell and the root navigator's routes)
// in a window of its own, with the program's engine.
struct RootWindow {
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    RootWindow()
    {
        RootView::applyTheme();
        QQmlComponent component(&RootView::engine(), QUrl(QStringLiteral("qrc:/qt/qml/Tavik/Shell/AppRoot.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root) {
            qWarning() << component.errorString();
            return;
        }
        root->setParentItem(window.contentItem());
        window.resize(1280, 760);
        root->setSize(QSizeF(1280, 760));
        window.show();
    }
    QQuickItem *item(const QString &name) const { return findItem(window.contentItem(), name); }
    QString text(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    void click(const QString &name) { clickItem(window, item(name)); }
};

} // namespace tavik::test
