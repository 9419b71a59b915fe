#include "RootView.h"
#include "account/AccountScreens.h"
#include "bridge/BridgeClient.h"
#include "platform/HeapPolicy.h"
#include "platform/linux/QtTrayHost.h"
#include "platform/Process.h"
#include "platform/TerminationSignal.h"
#include "platform/linux/QtWindowHost.h"
#include "startup/AppExit.h"
#include "startup/ErrorHooks.h"
#include "startup/Startup.h"
#include "startup/ToolkitStart.h"
#include "update/Updater.h"
#include "views/IconFonts.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <clocale>

int main(int argc, char **argv)
{
    tavik::platform::limitThreadHeaps();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    std::unique_ptr<tavik::GuardedApplication> app;
    tavik::StartupEnvironment env;
    env.args = args;
    env.initToolkit = [&app, &argc, argv] {
        // Video is drawn with OpenGL inside the scene graph.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        app = tavik::startToolkit(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Norrow"));
        // The media engine parses numbers with the C locale.
        std::setlocale(LC_NUMERIC, "C");
        tavik::installAccountScreens();
        tavik::installUpdater();
        // Asked by the system to end, the program ends its own way: partial
        // downloads deleted, pending settings written.
        tavik::platform::onTerminationRequest([] { tavik::exitApplication(); });
    };
    env.window = std::make_shared<tavik::platform::QtWindowHost>();
    env.tray = std::make_shared<tavik::platform::QtTrayHost>();
    env.warmUpBridge = tavik::warmUpBridge;
    env.runRootView = [host = env.window](QQuickWindow *window) {
        // The views name the icon fonts by family: they must be there first.
        tavik::IconFonts::load();
        tavik::RootView::run(window, host.get());
    };
    env.failStartup = [](int code) { tavik::platform::exitProcess(code); };

    try {
        tavik::runStartup(env);
    } catch (...) {
        tavik::reportZoneError(std::current_exception());
    }
    if (!app)
        tavik::platform::exitProcess(1);
    tavik::platform::exitProcess(app->exec());
}
