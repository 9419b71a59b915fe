// The yardstick of the start-up benchmark: a Qt Quick program that opens one
// 1280 x 760 window, on the same graphics path as the program, showing one
// line of Chinese text in the theme's font (so both sides pay for the CJK
// font's glyphs and mapping).
#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QFont font(QStringLiteral("HarmonyOS Sans SC"));
    font.setFamilies({QStringLiteral("HarmonyOS Sans SC"), QStringLiteral("Noto Sans CJK SC")});
    QGuiApplication::setFont(font);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 1280; height: 760; visible: true; color: \"#212426\"; title: \"minimal\"\n"
                    "  Text { x: 40; y: 40; color: \"#F1F1F1\"; font.pixelSize: 14\n"
                    "         text: \"\\u9996\\u9875 \\u756A\\u5267 \\u7535\\u5F71 \\u641C\\u7D22\\u89C6\\u9891\" }\n"
                    "}\n");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
