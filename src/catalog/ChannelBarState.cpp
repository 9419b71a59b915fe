/*
 * Builds the channel bar's tabs: a fixed home tab followed by one tab per loaded channel. Setting
 * up and retrying both start a request with a new generation number, and only the answer to the
 * newest one reaches show(), which rebuilds the tabs and announces the change.
 */
#include "ChannelBarState.h"

#include "ChannelList.h"
#include "PageCatalog.h"
#include "shell/ShellState.h"

#include <QPointer>

namespace tavik {

ChannelBarState::ChannelBarState(QObject *parent) : PageStateObject(parent)
{
    m_tabs.append(QVariant::fromValue(ChannelTabView{kPageHome, false, 0}));
}

void ChannelBarState::setUp()
{
    if (m_setUp)
        return;
    m_setUp = true;
    requestChannels();
}

void ChannelBarState::retry()
{
    if (m_setUp)
        requestChannels();
}

void ChannelBarState::requestChannels()
{
    m_pending = true;
    loadChannels(&pageCatalog(), ++m_generation);
}

QCoro::Task<> ChannelBarState::loadChannels(CatalogService *catalog, quint64 generation)
{
    QPointer<ChannelBarState> self(this);
    QList<Channel> channels;
    bool failed = false;
    try {
        auto loadChannelListTask = loadChannelList(*catalog);
        channels = co_await loadChannelListTask;
    } catch (...) {
        failed = true;
    }
    // The pointer is tested first, since the object may have been destroyed during the wait. A
    // superseded answer leaves m_pending set for the request that replaced it.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_pending = false;
    self->show(failed ? QList<Channel>{} : std::move(channels), failed);
}

void ChannelBarState::show(QList<Channel> channels, bool failed)
{
    // A second failure in a row emits nothing, since both give an empty list.
    if (channels == m_channels && failed == m_failed)
        return;
    m_channels = std::move(channels);
    m_failed = failed;
    m_tabs.clear();
    m_tabs.append(QVariant::fromValue(ChannelTabView{kPageHome, false, 0}));
    for (const Channel &channel : m_channels)
        m_tabs.append(QVariant::fromValue(ChannelTabView{channel.shownName(), true, int(channel.id)}));
    emit contentChanged();
}

} // namespace tavik
