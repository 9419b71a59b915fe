#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavik {
namespace platform {
class WindowHost;
}

// The window's own title-bar actions for the views that replace it (the
// header's drag areas and caption buttons), carried out through the window
// the shell answers for. Without a window, or when the window manager cannot
// carry a call out, nothing happens.
class WindowControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static WindowControls *instance();
    static WindowControls *create(QQmlEngine *, QJSEngine *);

    // Null when the program has no window (some tests).
    static platform::WindowHost *host();

    // A press-and-move on a drag area; not while fullscreen.
    Q_INVOKABLE void startDrag();
    // Maximises a window that is not maximised, else restores it.
    Q_INVOKABLE void toggleMaximized();
    Q_INVOKABLE void minimize();
    Q_INVOKABLE bool isMaximized() const;

private:
    explicit WindowControls(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace tavik
