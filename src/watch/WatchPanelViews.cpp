/*
 * Builds the registered provider object on the first read of a view property and keeps guarded
 * pointers to its Component properties, from which later reads answer.
 */
#include "WatchPanelViews.h"

#include <QLoggingCategory>
#include <QQmlEngine>

namespace tavik {

namespace {
Q_LOGGING_CATEGORY(lcPanelViews, "tavik.watch.views", QtWarningMsg)

QUrl &providerUrl()
{
    static QUrl url;
    return url;
}

QQmlComponent *componentOf(QObject *provider, const char *name)
{
    return provider ? provider->property(name).value<QQmlComponent *>() : nullptr;
}
} // namespace

void WatchPanelViews::setProvider(const QUrl &url) { providerUrl() = url; }

WatchPanelViews *WatchPanelViews::create(QQmlEngine *, QJSEngine *) { return new WatchPanelViews; }

void WatchPanelViews::load() const
{
    if (m_loaded)
        return;
    QQmlEngine *engine = qmlEngine(this);
    if (!engine || providerUrl().isEmpty())
        return;
    // Set before the build, so a provider that fails is not built again on the next read; without
    // an engine or a provider address the flag stays false and a later read tries again.
    m_loaded = true;
    QQmlComponent component(engine, providerUrl());
    QObject *provider = component.create();
    if (!provider) {
        qCWarning(lcPanelViews) << "side panel views not loaded:" << component.errors();
        return;
    }
    provider->setParent(const_cast<WatchPanelViews *>(this));
    m_poster = componentOf(provider, "poster");
    m_picture = componentOf(provider, "picture");
    m_errorRetry = componentOf(provider, "errorRetry");
    m_actionButton = componentOf(provider, "actionButton");
}

} // namespace tavik
