#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <vector>

class QQmlComponent;
class QQmlEngine;
class QJSEngine;

namespace tavik {

// One route above the main shell: a page (the watch page) or a dialog.
class NavigatorRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Routes are made by the root navigator.")
    Q_PROPERTY(QQuickItem *item READ item CONSTANT FINAL)
    Q_PROPERTY(bool dialog READ isDialog CONSTANT FINAL)
public:
    NavigatorRoute(QQuickItem *frame, QQuickItem *item, bool dialog, QObject *parent);

    QQuickItem *item() const { return m_item; }
    QQuickItem *frame() const { return m_frame; }
    bool isDialog() const { return m_dialog; }
    // What had the keyboard when the route was pushed; it gets it back when
    // the route closes on top.
    QQuickItem *focusBefore() const { return m_focusBefore; }
    void setFocusBefore(QQuickItem *item) { m_focusBefore = item; }

public slots:
    // Pops the route with `result` (none for a plain close).
    void close(const QVariant &result = QVariant());

signals:
    void closed(const QVariant &result);

private:
    QPointer<QQuickItem> m_frame;
    QPointer<QQuickItem> m_item;
    QPointer<QQuickItem> m_focusBefore;
    bool m_dialog;
    bool m_closed = false;
};

// The process-wide navigator of the window. Dialogs and the watch page are
// pushed on it above the main shell; screens that come and go reach it
// through instance(), and window events find their dialog context here.
class RootNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int routeCount READ routeCount NOTIFY routesChanged FINAL)
public:
    static RootNavigator *instance();
    static RootNavigator *create(QQmlEngine *, QJSEngine *);

    // The root view hands over the item its routes are stacked in.
    Q_INVOKABLE void attach(QQuickItem *host);
    // The context dialogs are shown in; null before the root view is up.
    QQuickItem *currentContext() const { return m_host; }

    Q_INVOKABLE tavik::NavigatorRoute *showDialog(QQmlComponent *component,
                                                  const QVariantMap &properties = {},
                                                  bool barrierDismissible = false);
    Q_INVOKABLE tavik::NavigatorRoute *pushPage(QQmlComponent *component, const QVariantMap &properties = {});
    tavik::NavigatorRoute *showDialog(const QUrl &url, const QVariantMap &properties = {},
                                      bool barrierDismissible = false);
    tavik::NavigatorRoute *pushPage(const QUrl &url, const QVariantMap &properties = {});

    // Pops the route that holds `item` (a dialog's own close button).
    Q_INVOKABLE void pop(QQuickItem *item, const QVariant &result = QVariant());
    // The top route, or null when only the shell is shown.
    NavigatorRoute *topRoute() const;
    int routeCount() const { return static_cast<int>(m_routes.size()); }

signals:
    void routesChanged();

private:
    explicit RootNavigator(QObject *parent = nullptr);
    NavigatorRoute *push(QQmlComponent *component, const QVariantMap &properties, bool dialog,
                         bool barrierDismissible);
    void forget(NavigatorRoute *route);
    // The item that holds the keyboard in the host's window: the active focus
    // item, or, while the window itself is not active, the end of its focus
    // chain (the item that gets the keys once the window is active again).
    QQuickItem *keyboardHolder() const;
    void giveKeyboardBack(NavigatorRoute *closed);
    // Only the top route takes input: in Qt 6 a tap accepted by a dialog still
    // reaches the pointer handlers of the layers beneath it.
    void blockLayersBelowTop();

    QPointer<QQuickItem> m_host;
    std::vector<QPointer<NavigatorRoute>> m_routes;
};

} // namespace tavik
