/*
 * Turns each shell operation into a ShellStateChange and passes it to publish(), which alone
 * replaces the state. Fields left out of a change keep their value, so page switches name the
 * search, channel and filter fields they must reset. submitSearch() remembers the page it was
 * started from, and leaveSearch() restores it. After dispose() calls still arrive but change
 * nothing.
 */
#include "ShellController.h"

namespace tavik {

namespace {
// An engaged optional holding none: the change clears the field.
constexpr std::optional<int> kNoChannel = std::nullopt;
} // namespace

ShellController::ShellController(ShellState initial, QObject *parent)
    : QObject(parent),
      m_state(std::move(initial)),
      m_content(selectContentSlice, m_state),
      m_channelBar(selectChannelBarSlice, m_state),
      m_header(selectHeaderSlice, m_state)
{
}

void ShellController::publish(const ShellStateChange &change)
{
    if (m_disposed)
        return;
    ShellState next = m_state.copyWith(change);
    if (next == m_state)
        return;
    m_state = std::move(next);
    // All three slices are reselected before the first signal, so a listener of any signal reads
    // slices that match the new state. The results are kept because each slice signal depends on
    // its own.
    const bool content = m_content.reselect(m_state);
    const bool channelBar = m_channelBar.reselect(m_state);
    const bool header = m_header.reselect(m_state);
    emit stateChanged();
    if (content)
        emit contentChanged();
    if (channelBar)
        emit channelBarChanged();
    if (header)
        emit headerChanged();
}

void ShellController::openPage(const QString &name)
{
    publish({.pageName = name,
             .searchText = QString(),
             .searchKeyword = QString(),
             .channelId = kNoChannel,
             .filterQuery = FilterQueryPtr()});
}

void ShellController::goHome() { openPage(kPageHome); }

void ShellController::openFilterPage(FilterQueryPtr query)
{
    // The channel follows the query; a null query opens the filter page with no channel and no
    // filter.
    const std::optional<int> channel = query ? std::optional<int>(query->channelId) : std::nullopt;
    publish({.pageName = kPageFilter,
             .searchText = QString(),
             .searchKeyword = QString(),
             .channelId = channel,
             .filterQuery = std::move(query)});
}

void ShellController::openFilterPage(const FilterQuery &query)
{
    openFilterPage(std::make_shared<const FilterQuery>(query));
}

void ShellController::selectChannel(const ChannelTabTarget &target)
{
    // Selecting the open tab again publishes nothing, so a search text being typed there is kept.
    if (m_state.pageName() == target.name && m_state.channelId() == target.channelId)
        return;
    publish({.pageName = target.name,
             .searchText = QString(),
             .searchKeyword = QString(),
             .channelId = target.channelId,
             .filterQuery = FilterQueryPtr()});
}

void ShellController::selectChannel(const QString &name, const QVariant &channelId)
{
    ChannelTabTarget target{name, std::nullopt};
    // Without this check toInt() would turn a missing id into channel 0 instead of no channel.
    if (channelId.isValid() && !channelId.isNull())
        target.channelId = channelId.toInt();
    selectChannel(target);
}

void ShellController::submitSearch(const QString &text)
{
    const QString keyword = text.trimmed();
    if (keyword.isEmpty()) {
        clearSearch();
        return;
    }
    // A search started from the search page keeps the place it came from.
    if (m_state.pageName() != kPageSearch && !m_disposed) {
        // Saved before publish() replaces the page. Searching from the filter page and then again
        // from the results still returns to the filter page, with its channel and query.
        m_returnPageName = m_state.pageName();
        m_returnChannelId = m_state.channelId();
        m_returnFilterQuery = m_state.filterQuery();
    }
    publish({.pageName = kPageSearch, .searchText = text, .searchKeyword = keyword, .channelId = kNoChannel});
}

void ShellController::leaveSearch()
{
    // Without an earlier search the return fields hold their defaults, so this leads to the home
    // page with no channel.
    publish({.pageName = m_returnPageName,
             .searchText = QString(),
             .searchKeyword = QString(),
             .channelId = m_returnChannelId,
             .filterQuery = m_returnFilterQuery});
}

void ShellController::clearSearch()
{
    ShellStateChange change{.searchText = QString(), .searchKeyword = QString()};
    // Stays on the current page; elsewhere than on the search page the channel is kept, since it
    // belongs to the page shown.
    if (m_state.pageName() == kPageSearch)
        change.channelId = kNoChannel;
    publish(change);
}

void ShellController::setSearchText(const QString &text) { publish({.searchText = text}); }

void ShellController::applyHeaderOpacity(double value) { publish({.headerOpacity = value}); }

void ShellController::applySessionToShell(SessionPtr session) { publish({.session = std::move(session)}); }

// The raised number makes the new state differ from the old one; otherwise publish() would drop a
// refresh that changes nothing else.
void ShellController::refreshShell() { publish({.refreshTick = m_state.refreshTick() + 1}); }

void ShellController::dispose() { m_disposed = true; }

} // namespace tavik
