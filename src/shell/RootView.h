#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QQuickWindow;

namespace tavik {
namespace platform {
class WindowHost;
}

// Loads the root view into the program's window and gives QML the values it
// needs from the platform (the asset folder).
class RootView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString assetsUrl READ assetsUrl CONSTANT FINAL)
public:
    explicit RootView(QObject *parent = nullptr) : QObject(parent) {}

    // The theme's families (ThemeFonts).
    static QString fontFamily();
    static QString iconFontFamily();
    static QString assetsUrl();

    // The engine shared by every view of the run.
    static QQmlEngine &engine();
    // Applies the theme to the application (font, palette of the controls).
    static void applyTheme();
    // Puts AppRoot into the window; the shell answers `host`'s close
    // requests. Throws AppError when the view does not load.
    static void run(QQuickWindow *window, platform::WindowHost *host = nullptr);
};

} // namespace tavik
