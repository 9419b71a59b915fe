#include "RootView.h"

#include "error/AppError.h"
#include "platform/Paths.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace tavik {

QString RootView::fontFamily()
{
    // The theme's families, then the CJK family Linux desktops ship.
    static const QString family = [] {
        const QStringList wanted{QStringLiteral("HarmonyOS Sans SC"), QStringLiteral("Microsoft YaHei"),
                                 QStringLiteral("Microsoft YaHei UI"), QStringLiteral("SimHei"),
                                 QStringLiteral("SimSun"), QStringLiteral("Arial Unicode MS")};
        const QStringList installed = QFontDatabase::families();
        for (const QString &name : wanted)
            if (installed.contains(name))
                return name;
        return QStringLiteral("Noto Sans CJK SC");
    }();
    return family;
}

QString RootView::assetsUrl()
{
    return QUrl::fromLocalFile(platform::executableDir() + QStringLiteral("/data/app_assets/assets/"))
        .toString();
}

QQmlEngine &RootView::engine()
{
    static QQmlEngine *engine = [] {
        auto *e = new QQmlEngine;
        e->addImportPath(QStringLiteral("qrc:/qt/qml"));
        return e;
    }();
    return *engine;
}

void RootView::run(QQuickWindow *window)
{
    if (!window)
        throw AppError(QStringLiteral("没有可用的窗口"));
    QQmlComponent component(&engine(), QUrl(QStringLiteral("qrc:/qt/qml/Tavik/Shell/AppRoot.qml")));
    QObject *object = component.create();
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        throw AppError(QStringLiteral("界面加载失败"), component.errorString().trimmed());
    }
    item->setParent(window->contentItem());
    item->setParentItem(window->contentItem());
    const auto fit = [item, window] { item->setSize(window->size()); };
    fit();
    QObject::connect(window, &QWindow::widthChanged, item, fit);
    QObject::connect(window, &QWindow::heightChanged, item, fit);
}

} // namespace tavik
