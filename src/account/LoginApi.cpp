#include "LoginApi.h"

namespace tavik {

namespace {
AuthService *g_accountAuth = nullptr;
} // namespace

AuthService &accountAuth()
{
    return g_accountAuth ? *g_accountAuth : AuthService::instance();
}

void setAccountAuth(AuthService *auth)
{
    g_accountAuth = auth;
}

} // namespace tavik
