#pragma once

#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>

class QQuickWindow;

namespace tavik::platform {

// The single top-level window as the program drives it. Calls that cannot be
// carried out throw std::runtime_error.
class WindowHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void ensureInitialized() = 0;
    virtual void waitUntilReadyToShow() = 0;
    virtual void setTitleBarHidden() = 0;

    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual bool isMaximized() const = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() const = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    virtual bool isAlwaysOnTop() const = 0;
    virtual void setAlwaysOnTop(bool on) = 0;

    virtual void setSize(QSize logical) = 0;
    virtual QSize size() const = 0;
    virtual void center() = 0;
    virtual void setMinimumSize(QSize logical) = 0;
    virtual void setBackgroundColor(QColor color) = 0;
    virtual void setTitle(const QString &title) = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void startDragging() = 0;

    // While on, a close request only raises closeRequested().
    virtual void setPreventClose(bool on) = 0;

    // The Qt Quick window that hosts the views; null before initialisation.
    virtual QQuickWindow *quickWindow() const = 0;

signals:
    void closeRequested();
    void focusChanged(bool focused);
    void maximizedChanged(bool maximized);
    void fullScreenChanged(bool fullScreen);
    void resized(QSize size);
};

} // namespace tavik::platform
