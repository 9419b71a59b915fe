#pragma once

#include "models/AccountModels.h"
#include "models/CatalogModels.h"
#include "shell/MainShellState.h"

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavik {

// What the account views read of a session and the screens they open. The
// session is read from the shell, where the views need its identity (the
// dialogs are given the shell's own session object).
class AccountViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static AccountViews *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QString displayName(const tavik::UserSession &session) const;
    Q_INVOKABLE QString initial(const tavik::UserSession &session) const;
    Q_INVOKABLE bool isVip(const tavik::UserSession &session) const;
    Q_INVOKABLE QStringList grantLines(const tavik::UserSession &session) const;
    Q_INVOKABLE QString formatWatched(qint64 seconds) const;
    // formatWatched of the row's seconds.
    Q_INVOKABLE QString watchedOf(const tavik::HistoryItem &item) const;
    // The profile's rows: objects with "label", "value" and "hint" (empty:
    // none); the avatar row's value is empty, its view is the avatar.
    Q_INVOKABLE QVariantList profileRows(const tavik::UserSession &session) const;

    // The VIP purchase dialog for the shell's viewer; the refreshed session
    // after a payment goes to the shell.
    Q_INVOKABLE void openVipPurchase(tavik::MainShellState *shell, QQuickItem *context) const;
    // The login dialog; its new session goes to the shell.
    Q_INVOKABLE void openLogin(tavik::MainShellState *shell, QQuickItem *context) const;
    Q_INVOKABLE void openHistoryItem(const tavik::HistoryItem &item) const;
    // "提示" with "暂不支持，请前往APP操作。".
    Q_INVOKABLE void showNotSupported() const;

private:
    explicit AccountViews(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace tavik
