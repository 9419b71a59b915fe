/*
 * Opens watch pages on the root navigator and tracks the open ones in a shared list, oldest first.
 * Each push creates the page's state, ties its life to the page's item and wires closing in both
 * directions between state and route. Whenever a page is pushed or closed, the list is pruned and
 * the covered flags are set again.
 */
#include "WatchNavigation.h"

#include "views/RootNavigator.h"
#include "ShellServices.h"
#include "platform/WindowHost.h"
#include "watch/WatchPageState.h"

#include <QPointer>
#include <QQmlEngine>
#include <vector>

namespace tavik {

namespace {

const QUrl kWatchPageUrl(QStringLiteral("qrc:/qt/qml/Tavik/Watch/WatchPage.qml"));

struct WatchRoute {
    QPointer<NavigatorRoute> route;
    QPointer<WatchPageState> state;
};

std::vector<WatchRoute> &watchRoutes()
{
    static std::vector<WatchRoute> routes;
    return routes;
}

// Only the newest watch page is uncovered: a page opened above another (a
// recommendation) pauses the one beneath, so two players never play at once.
void updateCoveredPages()
{
    std::vector<WatchRoute> &routes = watchRoutes();
    // Dead and closed entries must go first, otherwise one of them could count as the newest and
    // leave the page beneath it covered.
    std::erase_if(routes, [](const WatchRoute &r) { return !r.route || !r.state || r.state->isClosed(); });
    // With three pages open, entries 0 and 1 are covered and entry 2 is not.
    for (std::size_t i = 0; i < routes.size(); ++i)
        routes[i].state->setCovered(i + 1 < routes.size());
}

void pushWatchPage(const WatchPageRequest &request)
{
    auto *state = new WatchPageState(request, ShellServices::current().window);
    // Keeps the QML engine from deleting the state: it is deleted below when the push fails, and
    // otherwise by its parent.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    NavigatorRoute *route =
        RootNavigator::instance()->pushPage(kWatchPageUrl, {{QStringLiteral("pageState"), QVariant::fromValue(state)}});
    if (!route) {
        delete state;
        return;
    }
    // The page's state goes with the page's item.
    state->setParent(route->item());
    QObject::connect(state, &WatchPageState::closeRequested, route, [route] { route->close(); });
    QObject::connect(route, &NavigatorRoute::closed, route, [state = QPointer<WatchPageState>(state)] {
        if (state && !state->isClosed())
            state->close();
        updateCoveredPages();
    });
    watchRoutes().push_back({route, state});
    updateCoveredPages();
    // Set-up comes last, so that a closeRequested raised during it already reaches the route.
    state->setUp();
}

} // namespace

void installWatchPageRoute()
{
    if (!hasWatchPageOpener())
        setWatchPageOpener(pushWatchPage);
}

WatchNavigation *WatchNavigation::create(QQmlEngine *, QJSEngine *)
{
    static WatchNavigation *navigation = new WatchNavigation;
    QQmlEngine::setObjectOwnership(navigation, QQmlEngine::CppOwnership);
    installWatchPageRoute();
    return navigation;
}

void WatchNavigation::open(const VideoView &video) { openWatchPage(video.video); }

} // namespace tavik
