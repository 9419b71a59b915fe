/*
 * Stacks pages and dialogs as children of one host item and lets only the newest route take input.
 * Each way to open a route ends in push(), which builds a frame, puts the content in it and
 * records a NavigatorRoute. Closing a route emits closed, which runs forget(): it drops the route,
 * works out afresh which layers are enabled and visible, and may return the keyboard. attach() has
 * to come first, since without a host nothing can be pushed.
 */
#include "RootNavigator.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QQmlEngine>
#include <QLoggingCategory>

namespace tavik {

Q_LOGGING_CATEGORY(lcNavigator, "tavik.shell.navigator", QtWarningMsg)

namespace {
const QUrl kRouteFrameUrl(QStringLiteral("qrc:/qt/qml/Tavik/Views/RouteFrame.qml"));
// Marks a layer the navigator turned off, so only those are turned back on.
const char *const kBlockedByNavigator = "tavikBlockedByNavigator";
// Marks a layer the navigator hid beneath a page, so only those are shown again.
const char *const kHiddenByNavigator = "tavikHiddenByNavigator";

// Keeps `child` as large as `holder`.
void fillWith(QQuickItem *child, QQuickItem *holder)
{
    // The connections below use `child` as context, so they end with it and the captured pointer
    // can't dangle.
    const auto fit = [child, holder] { child->setSize(holder->size()); };
    fit();
    QObject::connect(holder, &QQuickItem::widthChanged, child, fit);
    QObject::connect(holder, &QQuickItem::heightChanged, child, fit);
}
} // namespace

NavigatorRoute::NavigatorRoute(QQuickItem *frame, QQuickItem *item, bool dialog, QObject *parent)
    : QObject(parent), m_frame(frame), m_item(item), m_dialog(dialog)
{
}

void NavigatorRoute::close(const QVariant &result)
{
    // deleteLater() leaves the route callable until the event loop runs, so a second close can
    // still arrive; closed is emitted once at most.
    if (m_closed)
        return;
    m_closed = true;
    if (m_frame) {
        // Hidden at once, because the frame itself lives on until the event loop deletes it.
        m_frame->setVisible(false);
        m_frame->deleteLater();
    }
    // forget() runs inside this emit, while the route and its focusBefore() can still be read.
    emit closed(result);
    deleteLater();
}

RootNavigator::RootNavigator(QObject *parent) : QObject(parent) {}

RootNavigator *RootNavigator::instance()
{
    static RootNavigator *navigator = new RootNavigator;
    return navigator;
}

RootNavigator *RootNavigator::create(QQmlEngine *, QJSEngine *)
{
    RootNavigator *navigator = instance();
    // The engine would otherwise own the singleton and delete it at shutdown, while C++ callers
    // still reach it through instance().
    QQmlEngine::setObjectOwnership(navigator, QQmlEngine::CppOwnership);
    return navigator;
}

void RootNavigator::attach(QQuickItem *host) { m_host = host; }

NavigatorRoute *RootNavigator::showDialog(QQmlComponent *component, const QVariantMap &properties,
                                          bool barrierDismissible)
{
    return push(component, properties, true, barrierDismissible);
}

NavigatorRoute *RootNavigator::pushPage(QQmlComponent *component, const QVariantMap &properties)
{
    return push(component, properties, false, false);
}

NavigatorRoute *RootNavigator::showDialog(const QUrl &url, const QVariantMap &properties,
                                          bool barrierDismissible)
{
    if (!m_host)
        return nullptr;
    // A component on the stack is enough, as push() completes the creation before it returns. The
    // URL has to load synchronously: a component still loading creates nothing and the result is
    // null.
    QQmlComponent component(qmlEngine(m_host), url);
    return push(&component, properties, true, barrierDismissible);
}

NavigatorRoute *RootNavigator::pushPage(const QUrl &url, const QVariantMap &properties)
{
    if (!m_host)
        return nullptr;
    QQmlComponent component(qmlEngine(m_host), url);
    return push(&component, properties, false, false);
}

NavigatorRoute *RootNavigator::push(QQmlComponent *component, const QVariantMap &properties, bool dialog,
                                    bool barrierDismissible)
{
    if (!m_host || !component)
        return nullptr;
    // Taken first: the route's content may take the keyboard as it is made.
    QQuickItem *focusBefore = keyboardHolder();
    QQmlContext *context = qmlContext(m_host);
    QQmlEngine *engine = qmlEngine(m_host);
    if (!context || !engine)
        return nullptr;

    QQmlComponent frameComponent(engine, kRouteFrameUrl);
    auto *frame = qobject_cast<QQuickItem *>(frameComponent.beginCreate(context));
    if (!frame) {
        qCWarning(lcNavigator) << "route frame:" << frameComponent.errorString();
        return nullptr;
    }
    // A frame with no QObject parent would be the garbage collector's to take.
    QQmlEngine::setObjectOwnership(frame, QQmlEngine::CppOwnership);
    // Set between beginCreate() and completeCreate(), so the frame's completion handlers already
    // see its parent and flags.
    frame->setParentItem(m_host);
    frame->setProperty("modal", dialog);
    frame->setProperty("barrierDismissible", barrierDismissible);
    frameComponent.completeCreate();
    fillWith(frame, m_host);

    auto *holder = frame->property("holder").value<QQuickItem *>();
    QObject *object = component->beginCreate(context);
    auto *item = qobject_cast<QQuickItem *>(object);
    // Content whose root is not an Item is deleted along with the frame, and no route is recorded.
    if (!item) {
        qCWarning(lcNavigator) << "route content:" << component->errorString();
        delete object;
        delete frame;
        return nullptr;
    }
    item->setParentItem(holder ? holder : frame);
    // Initial properties have to be in place before completeCreate(), which also checks the
    // required ones.
    if (!properties.isEmpty())
        component->setInitialProperties(item, properties);
    component->completeCreate();
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    // The frame becomes the QObject parent, so deleting it in close() deletes the content too.
    item->setParent(frame);
    // A page fills the holder; a dialog keeps its own size.
    if (!dialog && holder)
        fillWith(item, holder);

    auto *route = new NavigatorRoute(frame, item, dialog, this);
    QQmlEngine::setObjectOwnership(route, QQmlEngine::CppOwnership);
    route->setFocusBefore(focusBefore);
    // String-based connect, since the signal is looked up by name on an item made from QML. A tap
    // closes with an invalid QVariant as the result.
    if (barrierDismissible)
        connect(frame, SIGNAL(barrierTapped()), route, SLOT(close()));
    connect(route, &NavigatorRoute::closed, this, [this, route] { forget(route); });
    // Listed before the layers are updated, because topRoute() has to find the new route there.
    m_routes.emplace_back(route);
    blockLayersBelowTop();
    emit routesChanged();
    return route;
}

void RootNavigator::pop(QQuickItem *item, const QVariant &result)
{
    // Climbs from `item` to the nearest enclosing route frame, so that route closes even when it
    // is not on top.
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        for (const QPointer<NavigatorRoute> &route : m_routes) {
            if (route && route->frame() == at) {
                route->close(result);
                // close() erases the entry from m_routes through forget(), which invalidates this
                // loop's iterators; going on would be undefined.
                return;
            }
        }
    }
}

NavigatorRoute *RootNavigator::topRoute() const
{
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

void RootNavigator::forget(NavigatorRoute *route)
{
    // Read before the erase, after which topRoute() names another route. Closing a page beneath an
    // open dialog leaves the keyboard with the dialog.
    const bool wasTop = topRoute() == route;
    std::erase_if(m_routes, [route](const QPointer<NavigatorRoute> &r) { return !r || r == route; });
    // Has to precede giveKeyboardBack(), which gives up on an item still disabled or hidden.
    blockLayersBelowTop();
    if (wasTop)
        giveKeyboardBack(route);
    emit routesChanged();
}

QQuickItem *RootNavigator::keyboardHolder() const
{
    QQuickWindow *window = m_host ? m_host->window() : nullptr;
    if (!window)
        return nullptr;
    if (QQuickItem *active = window->activeFocusItem(); active && active != window->contentItem())
        return active;
    QQuickItem *holder = nullptr;
    // Follows each scope's focused child down to an item that is no scope or has none; null if the
    // content item has no focused child.
    for (QQuickItem *scope = window->contentItem(); scope && scope->isFocusScope();) {
        QQuickItem *next = scope->scopedFocusItem();
        if (!next)
            break;
        holder = scope = next;
    }
    return holder;
}

// One rule for every route, page or dialog: when the top one closes, the
// keyboard goes back to what had it before the route came, once the layers
// beneath take input again. Without it the keys would go nowhere until the
// viewer pressed on something that takes them.
void RootNavigator::giveKeyboardBack(NavigatorRoute *closed)
{
    QQuickItem *item = closed->focusBefore();
    if (!item || !item->window() || !item->isVisible() || !item->isEnabled())
        return;
    item->forceActiveFocus(Qt::OtherFocusReason);
}

void RootNavigator::blockLayersBelowTop()
{
    if (!m_host)
        return;
    NavigatorRoute *top = topRoute();
    QQuickItem *open = top ? top->frame() : nullptr;
    // A page covers everything beneath it; those layers are hidden, or the
    // scene graph would draw them under the page on every frame (a playing
    // video repaints many times a second). A dialog's frame only dims.
    QQuickItem *page = nullptr;
    // The topmost page counts even when dialogs lie above it.
    for (auto it = m_routes.rbegin(); it != m_routes.rend() && !page; ++it)
        if (*it && !(*it)->isDialog())
            page = (*it)->frame();
    bool covered = false;
    const QList<QQuickItem *> layers = m_host->childItems();
    // Walks from the last child to the first. With shell S, page P and dialog D, D stays enabled,
    // P is disabled but visible, and S is disabled and hidden. Closing D enables P; closing P then
    // shows and enables S.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        QQuickItem *layer = *it;
        const bool blocked = layer->property(kBlockedByNavigator).toBool();
        if (!open || layer == open) {
            if (blocked) {
                layer->setEnabled(true);
                layer->setProperty(kBlockedByNavigator, QVariant());
            }
        } else if (layer->isEnabled()) {
            layer->setEnabled(false);
            layer->setProperty(kBlockedByNavigator, true);
        }
        const bool hidden = layer->property(kHiddenByNavigator).toBool();
        // A layer with a higher z than the page is drawn above it and stays visible. `covered` is
        // set only once `page` was met, so `page` is not null here.
        if (covered && layer->isVisible() && layer->z() <= page->z()) {
            layer->setVisible(false);
            layer->setProperty(kHiddenByNavigator, true);
        } else if (!covered && hidden) {
            layer->setVisible(true);
            layer->setProperty(kHiddenByNavigator, QVariant());
        }
        // Set after the page's own turn, so the page does not hide itself.
        if (layer == page)
            covered = true;
    }
}

} // namespace tavik
