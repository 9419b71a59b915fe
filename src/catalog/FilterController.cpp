/*
 * Keeps the filter page's chosen values and loads the channel list and the channel's filter
 * options. Choosing a value only publishes the new selection, while a new channel, a retry or a
 * query that needs other options goes through loadFilterOptions. Each load gets a new generation
 * number, and its reply is applied only while that number is still current.
 */
#include "FilterController.h"

#include "Settle.h"
#include "services/CatalogService.h"

#include <QPointer>

namespace tavik {

namespace {

bool sameSelection(const FilterViewState &a, const FilterViewState &b)
{
    return a.area == b.area && a.type == b.type && a.year == b.year && a.charge == b.charge && a.sort == b.sort;
}

// Channel 0 has no options of its own: nothing is asked.
QCoro::Task<SettledResult<std::optional<ChannelOptions>>> settleOptions(CatalogService *catalog, qint64 channelId,
                                                                        RequestToken token)
{
    // Answered as a success without options, so it does not show up as a failure of the load.
    if (channelId == 0)
        co_return SettledResult<std::optional<ChannelOptions>>{std::nullopt, nullptr};
    auto request = settle<std::optional<ChannelOptions>>(catalog->fetchChannelOptions(channelId, std::move(token)),
                                                         std::nullopt);
    co_return co_await request;
}

} // namespace

FilterViewState filterStateFromQuery(const FilterQuery &query, CatalogService *catalog)
{
    FilterViewState state;
    state.catalog = catalog;
    state.channelId = query.channelId;
    state.channelName = query.channelName;
    state.area = query.area;
    state.type = query.type;
    state.sort = query.sort;
    // Year and charge are not taken from the query and start unrestricted.
    state.year = kNoRestriction;
    state.charge = kNoRestriction;
    return state;
}

FilterController::FilterController(CatalogService &catalog, int refreshTick, const FilterQuery &query,
                                   QObject *parent)
    : QObject(parent), m_refreshTick(refreshTick)
{
    m_state = filterStateFromQuery(query, &catalog);
    // Set beforehand, so that the publish in loadFilterOptions finds an equal state and emits
    // nothing during construction.
    m_state.loading = true;
    loadFilterOptions();
}

// The disposal check here also covers selectFilterValue, which has none of its own.
void FilterController::publish(const FilterViewState &next)
{
    if (m_disposed || next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}

void FilterController::loadFilterOptions()
{
    if (m_disposed)
        return;
    const quint64 generation = ++m_generation;
    FilterViewState next = m_state;
    next.loading = true;
    publish(next);
    // The channel is read from m_state, so callers publish a new one before they start the load.
    runLoad(m_state.catalog, m_state.channelId, generation, m_requests.renew());
}

QCoro::Task<> FilterController::runLoad(CatalogService *catalog, qint64 channelId, quint64 generation,
                                        RequestToken token)
{
    QPointer<FilterController> self(this);
    // Both requests are started before either is awaited, so they run side by side.
    auto channelsRequest = settle<QList<Channel>>(catalog->fetchChannels(token), {});
    auto optionsRequest = settleOptions(catalog, channelId, token);
    const SettledResult<QList<Channel>> channels = co_await channelsRequest;
    const SettledResult<std::optional<ChannelOptions>> options = co_await optionsRequest;
    if (!self || self->m_disposed || self->m_generation != generation)
        co_return;
    FilterData data;
    data.channels = channels.value;
    data.options = options.value;
    data.error = LoadFailure(firstFailure(channels, options));
    // Built on the state as it is now, not as it was when the request went out, so values chosen
    // while loading are kept.
    FilterViewState next = self->m_state;
    next.data = std::move(data);
    next.loading = false;
    self->publish(next);
}

void FilterController::selectFilterValue(Field field, const QString &value)
{
    FilterViewState candidate = m_state;
    switch (field) {
    case Field::Area:
        candidate.area = value;
        break;
    case Field::Type:
        candidate.type = value;
        break;
    case Field::Year:
        candidate.year = value;
        break;
    case Field::Charge:
        candidate.charge = value;
        break;
    case Field::Sort:
        candidate.sort = value;
        break;
    }
    if (sameSelection(candidate, m_state))
        return;
    // The options depend on the channel and not on the chosen values, so nothing is loaded again.
    publish(candidate);
}

void FilterController::selectFilterChannel(const Channel &channel)
{
    if (m_disposed)
        return;
    FilterViewState next = m_state;
    next.channelId = channel.id;
    next.channelName = channel.name;
    // The old values came from the previous channel's options, so none is carried over.
    next.area = next.type = next.year = next.charge = next.sort = kNoRestriction;
    next.data.reset();
    next.loading = true;
    publish(next);
    loadFilterOptions();
}

void FilterController::retryFilterOptions()
{
    if (m_disposed)
        return;
    FilterViewState next = m_state;
    next.data.reset();
    next.loading = true;
    publish(next);
    loadFilterOptions();
}

void FilterController::updateFilterQuery(CatalogService &catalog, int refreshTick, const FilterQuery &query)
{
    if (m_disposed)
        return;
    const bool facadeChanged = &catalog != m_state.catalog;
    const bool tickChanged = refreshTick != m_refreshTick;
    // Year and charge are compared with no restriction, because that is what a query resets them
    // to. If the same query comes again after the viewer picked a year, this is true while reload
    // below stays false: the year is cleared and the loaded options remain.
    const bool differs = !(m_state.channelId == query.channelId && m_state.channelName == query.channelName
                           && m_state.area == query.area && m_state.type == query.type
                           && m_state.year == kNoRestriction && m_state.charge == kNoRestriction
                           && m_state.sort == query.sort);
    m_refreshTick = refreshTick;
    if (!facadeChanged && !differs && !tickChanged)
        return;
    // Without data a load is still to finish, so it is started over even when the channel is the
    // same.
    const bool reload = facadeChanged || m_state.channelId != query.channelId || tickChanged || !m_state.data;
    FilterViewState next = filterStateFromQuery(query, &catalog);
    next.loading = reload;
    next.data = reload ? std::nullopt : m_state.data;
    publish(next);
    if (reload)
        loadFilterOptions();
}

// Final: the raised generation and the flag each make runLoad discard a reply that still arrives.
void FilterController::disposeLoader()
{
    ++m_generation;
    m_disposed = true;
    m_requests.cancel();
}

} // namespace tavik
