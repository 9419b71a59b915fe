/*
 * Loads the VIP records and reloads them when the session identity or the refresh tick in the
 * content slice changes. Content that arrives before the component completes is only stored;
 * completion then takes it as the baseline and starts the first load. Each load takes a new
 * generation number, so an older answer that arrives late is dropped.
 */
#include "VipRecordsPageState.h"

#include "AccountText.h"
#include "LoginApi.h"
#include "models/ErrorText.h"

#include <QPointer>

namespace tavik {

namespace {
QString identityOf(const ContentSlice &content)
{
    return content.session ? sessionIdentityKey(*content.session) : QString();
}
} // namespace

VipRecordsPageState::VipRecordsPageState(QObject *parent) : VipRecordsPageState(accountCatalog(), parent) {}

VipRecordsPageState::VipRecordsPageState(CatalogService &catalog, QObject *parent)
    : QObject(parent), m_catalog(catalog)
{
}

void VipRecordsPageState::componentComplete()
{
    m_mounted = true;
    m_identity = identityOf(m_content);
    m_refreshTick = m_content.refreshTickValue;
    load();
}

void VipRecordsPageState::setContent(const ContentSlice &content)
{
    if (content == m_content)
        return;
    m_content = content;
    emit contentChanged();
    if (!m_mounted)
        return;
    // Other changes to the slice have already reached the views through contentChanged and do not
    // cost a request.
    const QString identity = identityOf(content);
    if (identity == m_identity && content.refreshTickValue == m_refreshTick)
        return;
    m_identity = identity;
    m_refreshTick = content.refreshTickValue;
    load();
}

QVariantList VipRecordsPageState::recordList() const
{
    QVariantList out;
    for (const VipRecord &record : m_records)
        out.append(QVariant::fromValue(record));
    return out;
}

QCoro::Task<> VipRecordsPageState::load()
{
    const quint64 generation = ++m_generation;
    QPointer<VipRecordsPageState> self(this);
    m_loading = true;
    m_errorText.clear();
    m_records.clear();
    emit changed();
    QList<VipRecord> records;
    // The exception is kept rather than handled in the catch block, so that success and failure
    // both pass the staleness check before any member is touched.
    std::exception_ptr failure;
    try {
        auto loading = m_catalog.fetchVipRecords();
        records = co_await loading;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the newest request is shown.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    if (failure)
        m_errorText = QStringLiteral("加载失败：") + describeError(failure);
    else
        m_records = std::move(records);
    emit changed();
}

} // namespace tavik
