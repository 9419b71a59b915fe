#pragma once

#include "shell/MainShellState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavik {

// The account menu's state while its pop-up is open: the logout in progress
// and the error of a logout that failed. Given the shell, its logout ends the
// session, hands the empty session to the shell and asks the pop-up to close.
class AccountMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loggingOut READ loggingOut NOTIFY changed FINAL)
    Q_PROPERTY(QString errorText READ errorTextOrEmpty NOTIFY changed FINAL)
    // The MainShellState (a plain object for the views of other modules).
    Q_PROPERTY(QObject *shell READ shellObject WRITE setShellObject NOTIFY shellChanged FINAL)
public:
    using Logout = std::function<QCoro::Task<>()>;

    explicit AccountMenuState(QObject *parent = nullptr);

    void setOnLogout(Logout logout) { m_onLogout = std::move(logout); }
    MainShellState *shell() const;
    void setShell(MainShellState *shell);
    QObject *shellObject() const { return m_shell; }
    void setShellObject(QObject *shell) { setShell(qobject_cast<MainShellState *>(shell)); }
    bool loggingOut() const { return m_loggingOut; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    QString errorTextOrEmpty() const { return m_errorText.value_or(QString()); }

    // The logout row: once at a time; a failure shows its text in the menu.
    Q_INVOKABLE void logoutFromMenu() { runLogout(); }
    QCoro::Task<> runLogout();

signals:
    void changed();
    void shellChanged();
    // The logout went through: the pop-up closes.
    void closeRequested();

private:
    Logout m_onLogout;
    QPointer<QObject> m_shell;
    bool m_loggingOut = false;
    std::optional<QString> m_errorText;
};

} // namespace tavik
