/*
 * Shows the 4K notice as a dialog on the root navigator and passes the viewer's answer to the
 * waiting callback as a bool.
 */
#include "UhdNoticeRoute.h"

#include "views/RootNavigator.h"
#include "playback/session/UhdNotice.h"

#include <QUrl>

namespace tavik {

namespace {

const QUrl kUhdNoticeUrl(QStringLiteral("qrc:/qt/qml/Tavik/Catalog/UhdNoticeDialog.qml"));

void openUhdNoticeDialog(QObject *, std::function<void(bool)> done)
{
    NavigatorRoute *route = RootNavigator::instance()->showDialog(kUhdNoticeUrl, {}, false);
    // No dialog came up, so the caller is answered with false at once instead of waiting for a
    // close.
    if (!route) {
        done(false);
        return;
    }
    // The confirm button closes with true; Escape closes with nothing.
    QObject::connect(route, &NavigatorRoute::closed, route,
                     [done = std::move(done)](const QVariant &result) { done(result.toBool()); });
}

} // namespace

void installUhdNoticeDialog()
{
    if (!hasUhdNoticeOpener())
        setUhdNoticeOpener(openUhdNoticeDialog);
}

} // namespace tavik
