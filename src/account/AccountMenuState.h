#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavik {

// The account menu's state while its pop-up is open: the logout in progress
// and the error of a logout that failed.
class AccountMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loggingOut READ loggingOut NOTIFY changed FINAL)
    Q_PROPERTY(QString errorText READ errorTextOrEmpty NOTIFY changed FINAL)
public:
    using Logout = std::function<QCoro::Task<>()>;

    explicit AccountMenuState(QObject *parent = nullptr);

    void setOnLogout(Logout logout) { m_onLogout = std::move(logout); }
    bool loggingOut() const { return m_loggingOut; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    QString errorTextOrEmpty() const { return m_errorText.value_or(QString()); }

    // The logout row: once at a time; a failure shows its text in the menu.
    Q_INVOKABLE void logoutFromMenu() { runLogout(); }
    QCoro::Task<> runLogout();

signals:
    void changed();

private:
    Logout m_onLogout;
    bool m_loggingOut = false;
    std::optional<QString> m_errorText;
};

} // namespace tavik
