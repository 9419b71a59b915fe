#include "Updater.h"

#include "InstallerDownload.h"
#include "UpdateCheck.h"
#include "services/AppService.h"
#include "shell/HeaderMenuHooks.h"
#include "startup/AppExit.h"
#include "views/RootNavigator.h"

#include <QUrl>

namespace tavik {

namespace {
const QUrl kUpdateDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Update/UpdateDialog.qml"));
} // namespace

void installUpdater()
{
    // Every dialog goes on the root navigator, whoever asks for it; a click
    // beside the update dialog does not close it.
    setUpdateDialogOpener([](QQuickItem *) { RootNavigator::instance()->showDialog(kUpdateDialogUrl, {}, false); });
    setSilentUpdateCheck([] { return runSilentUpdateCheck(AppService::instance()); });
    AppExit::instance().addCleanup(deleteUnfinishedDownloads);
}

} // namespace tavik
