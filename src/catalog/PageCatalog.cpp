/*
 * Hands out the catalogue service through one replaceable pointer, read on each call, so a swap
 * affects later calls.
 */
#include "PageCatalog.h"

#include "services/CatalogService.h"

namespace tavik {

namespace {
CatalogService *&chosen()
{
    static CatalogService *catalog = nullptr;
    return catalog;
}
} // namespace

CatalogService &pageCatalog() { return chosen() ? *chosen() : CatalogService::instance(); }

void setPageCatalog(CatalogService *catalog) { chosen() = catalog; }

} // namespace tavik
