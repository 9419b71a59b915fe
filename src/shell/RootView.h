#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QQuickWindow;

namespace tavik {

// Loads the root view into the program's window and gives QML the values it
// needs from the platform (fonts, asset folder).
class RootView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT FINAL)
    Q_PROPERTY(QString assetsUrl READ assetsUrl CONSTANT FINAL)
public:
    explicit RootView(QObject *parent = nullptr) : QObject(parent) {}

    static QString fontFamily();
    static QString assetsUrl();

    // The engine shared by every view of the run.
    static QQmlEngine &engine();
    // Puts AppRoot into the window; throws AppError when it does not load.
    static void run(QQuickWindow *window);
};

} // namespace tavik
