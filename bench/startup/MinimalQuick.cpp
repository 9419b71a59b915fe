// The yardstick of the start-up benchmark: a Qt Quick program that opens one
// 1280 x 760 window, on the same graphics path as the program.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 1280; height: 760; visible: true; color: \"#212426\"; title: \"minimal\" }\n");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
