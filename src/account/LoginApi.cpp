/*
 * Holds one replaceable pointer per facade, for accounts and for the catalogue, and falls back to
 * the process-wide instance while it is null; the pointers are borrowed.
 */
#include "LoginApi.h"

namespace tavik {

namespace {
AuthService *g_accountAuth = nullptr;
CatalogService *g_accountCatalog = nullptr;
} // namespace

AuthService &accountAuth()
{
    return g_accountAuth ? *g_accountAuth : AuthService::instance();
}

void setAccountAuth(AuthService *auth)
{
    g_accountAuth = auth;
}

CatalogService &accountCatalog()
{
    return g_accountCatalog ? *g_accountCatalog : CatalogService::instance();
}

void setAccountCatalog(CatalogService *catalog)
{
    g_accountCatalog = catalog;
}

} // namespace tavik
