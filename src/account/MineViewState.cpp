/*
 * Feeds QML from a lists controller that is made in setUp, not in the constructor. Until then
 * content is only stored, the getters answer with defaults and input is ignored. Afterwards
 * setContent compares the new slice with the remembered identity and refresh tick to choose
 * between a reset, a refresh and nothing, while the getters read straight from the controller's
 * state.
 */
#include "MineViewState.h"

#include "AccountText.h"
#include "LoginApi.h"
#include "models/ErrorText.h"

namespace tavik {

namespace {
QString identityOf(const ContentSlice &content)
{
    return content.session ? sessionIdentityKey(*content.session) : QString();
}
} // namespace

MineViewState::MineViewState(QObject *parent) : MineViewState(accountCatalog(), parent) {}

MineViewState::MineViewState(CatalogService &catalog, QObject *parent) : QObject(parent), m_catalog(&catalog) {}

MineViewState::~MineViewState() { tearDown(); }

void MineViewState::setCatalog(CatalogService &catalog)
{
    m_catalog = &catalog;
    // Setting the catalogue already in use must not throw away loaded rows, so the lists are reset
    // only when the address differs.
    if (m_controller && &m_controller->catalog() != m_catalog)
        m_controller->resetMineLists(*m_catalog);
}

void MineViewState::setUp()
{
    if (m_controller)
        return;
    m_controller = new MineListsController(*m_catalog, this);
    connect(m_controller, &MineListsController::stateChanged, this, &MineViewState::listsChanged);
    // Identity and tick are recorded as the baseline here, so content set before setUp does not
    // count as a change later.
    m_identity = identityOf(m_content);
    m_refreshTick = m_content.refreshTickValue;
    m_controller->loadViewsPage();
}

void MineViewState::tearDown()
{
    // The pointer is kept after disposal, so a later setUp returns early and does not start the
    // lists again.
    if (m_controller)
        m_controller->disposeMineLists();
}

void MineViewState::setContent(const ContentSlice &content)
{
    if (content == m_content)
        return;
    m_content = content;
    emit contentChanged();
    if (!m_controller)
        return;
    const QString identity = identityOf(content);
    // An identity change wins over a tick change and absorbs it. If the tick goes from 3 to 4
    // along with a new viewer, only the reset runs, and later content with tick 4 triggers no
    // refresh.
    if (identity != m_identity) {
        m_identity = identity;
        m_refreshTick = content.refreshTickValue;
        m_controller->resetMineLists(*m_catalog);
    } else if (content.refreshTickValue != m_refreshTick) {
        m_refreshTick = content.refreshTickValue;
        m_controller->refreshMineTab();
    }
}

QString MineViewState::tab() const { return m_controller ? m_controller->state().tab : kMineViewsTab; }

QVariantList MineViewState::items() const
{
    QVariantList out;
    if (!m_controller)
        return out;
    for (const HistoryItem &item : m_controller->state().current().items)
        out.append(QVariant::fromValue(item));
    return out;
}

bool MineViewState::initialLoading() const
{
    // Before setUp the view counts as loading, so it does not look like an empty list.
    if (!m_controller)
        return true;
    const PagedItems &list = m_controller->state().current();
    return list.loading && list.items.isEmpty();
}

bool MineViewState::loadingMore() const
{
    if (!m_controller)
        return false;
    const PagedItems &list = m_controller->state().current();
    return list.loading && !list.items.isEmpty();
}

bool MineViewState::hasError() const { return m_controller && m_controller->state().current().error; }

QString MineViewState::errorHelp() const
{
    if (!hasError())
        return QString();
    return buildErrorHelpText(m_controller->state().current().error);
}

void MineViewState::selectTab(const QString &tab)
{
    if (m_controller)
        m_controller->selectMineTab(tab);
}

void MineViewState::retry()
{
    if (m_controller)
        m_controller->retryMineList();
}

void MineViewState::scrolled(double offset, double maxExtent)
{
    if (m_controller)
        m_controller->onMineScroll(offset, maxExtent);
}

void MineViewState::openItem(const HistoryItem &item) { openHistoryItem(item); }

} // namespace tavik
