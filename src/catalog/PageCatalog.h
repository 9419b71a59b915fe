#pragma once

namespace tavik {

class CatalogService;

// The catalogue facade the catalogue pages are given: the process-wide one,
// unless a test hands in its own.
CatalogService &pageCatalog();
// Null goes back to the process-wide facade.
void setPageCatalog(CatalogService *catalog);

} // namespace tavik
