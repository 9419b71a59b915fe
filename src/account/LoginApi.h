#pragma once

#include "services/AuthService.h"
#include "services/CatalogService.h"

namespace tavik {

// The account facade the account screens are given: the process-wide one,
// unless a test hands in its own.
AuthService &accountAuth();
// Null goes back to the process-wide facade.
void setAccountAuth(AuthService *auth);
// The same for the catalogue facade (plans, orders, lists).
CatalogService &accountCatalog();
void setAccountCatalog(CatalogService *catalog);

// The login dialog's stateless front of the account facade. Each call
// forwards to the facade it was made with; the facade publishes the sessions
// of the logins itself.
class LoginApi {
public:
    explicit LoginApi(AuthService &auth) : m_auth(&auth) {}
    // Over accountAuth().
    static LoginApi standard() { return LoginApi(accountAuth()); }

    QCoro::Task<SessionPtr> submitPasswordLogin(QString account, QString password, bool remember) const
    {
        return m_auth->submitPasswordLogin(std::move(account), std::move(password), remember);
    }
    QCoro::Task<SessionPtr> submitCodeLogin(QString code, QString email) const
    {
        return m_auth->submitCodeLogin(std::move(email), std::move(code));
    }
    QCoro::Task<> requestVerificationCode(QString dots, QString email, QString type, QString uuid) const
    {
        return m_auth->requestVerificationCode(std::move(type), std::move(email), std::move(uuid), std::move(dots));
    }
    QCoro::Task<Captcha> fetchCaptcha(QString type) const { return m_auth->fetchCaptcha(std::move(type)); }
    QCoro::Task<> submitRegistration(QString code, QString email, QString nickname, QString password) const
    {
        return m_auth->submitRegistration(std::move(nickname), std::move(email), std::move(code), std::move(password));
    }

    AuthService &auth() const { return *m_auth; }

private:
    AuthService *m_auth;
};

} // namespace tavik
