#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavik {
namespace platform {
class WindowHost;
}
class WatchPageController;

// The watch page's own title-bar actions on the window, reached through the
// page's window host: minimise, drag, and the double click on a drag area
// that maximises or restores. A call the window manager cannot carry out
// changes nothing; without a window host nothing happens.
class WatchWindowActions : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(tavik::WatchPageController *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
public:
    explicit WatchWindowActions(QObject *parent = nullptr);

    WatchPageController *controller() const { return m_controller; }
    void setController(WatchPageController *controller);

    Q_INVOKABLE void minimize();
    Q_INVOKABLE void startDrag();
    // Asks whether the window is maximised, then restores or maximises it.
    Q_INVOKABLE void toggleMaximized();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void controllerChanged();

protected:
    platform::WindowHost *window() const;
    // Runs `call` on the window; false when there is none or it failed.
    template <typename Call>
    bool withWindow(const char *what, Call call);
    // Restores or maximises; false when the window could not.
    bool flipMaximized();
    // None when the window cannot say.
    std::optional<bool> windowMaximized();
    // Reads the window's state afresh (set-up, a new controller).
    virtual void readWindowState() {}

private:
    QPointer<WatchPageController> m_controller;
    bool m_complete = false;
};

// The pin-on-top button's state: whether the window stays above the others.
// (Bases are named with their namespace, or QML's type registration misses them.)
class PinOnTopButtonState : public tavik::WatchWindowActions {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pinned READ pinned NOTIFY pinnedChanged FINAL)
public:
    using WatchWindowActions::WatchWindowActions;

    bool pinned() const { return m_pinned; }
    // Sets always-on-top to the opposite, then stores what the window says.
    Q_INVOKABLE void togglePinOnTop();

signals:
    void pinnedChanged();

protected:
    void readWindowState() override;

private:
    void setPinned(bool pinned);
    bool m_pinned = false;
};

// The maximise button's state: it follows the window's maximise and
// unmaximise events, and reads the state again on a resize (a restore by
// the window manager's own means).
class MaximizeButtonState : public tavik::WatchWindowActions {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged FINAL)
public:
    using WatchWindowActions::WatchWindowActions;
    ~MaximizeButtonState() override;

    bool maximized() const { return m_maximized; }
    // Restores a maximised window, else maximises it, then stores the answer.
    Q_INVOKABLE void toggleMaximize();

signals:
    void maximizedChanged();

protected:
    void readWindowState() override;

private:
    void listen();
    void readMaximized();
    void setMaximized(bool maximized);
    bool m_maximized = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tavik
