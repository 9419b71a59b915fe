/*
 * Loads the newest history rows and splits them into today's and earlier ones for the pop-up. The
 * first constructor supplies the account catalogue and the system clock, the second takes both
 * from its caller. load announces the loading state, awaits the service and then publishes rows or
 * error text with a single changed signal.
 */
#include "HistoryPopoverState.h"

#include "AccountText.h"
#include "LoginApi.h"
#include "models/ErrorText.h"

#include <QPointer>

namespace tavik {

namespace {
QVariantList toVariants(const QList<HistoryItem> &items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const HistoryItem &item : items)
        out.append(QVariant::fromValue(item));
    return out;
}
} // namespace

HistoryPopoverState::HistoryPopoverState(QObject *parent)
    : HistoryPopoverState(accountCatalog(), [] { return QDateTime::currentDateTime(); }, parent)
{
}

// The catalogue is kept by reference and must outlive this object.
HistoryPopoverState::HistoryPopoverState(CatalogService &catalog, std::function<QDateTime()> now, QObject *parent)
    : QObject(parent), m_catalog(catalog), m_now(std::move(now))
{
}

QVariantList HistoryPopoverState::todayItems() const { return toVariants(m_today); }

QVariantList HistoryPopoverState::earlierItems() const { return toVariants(m_earlier); }

QCoro::Task<> HistoryPopoverState::load()
{
    QPointer<HistoryPopoverState> self(this);
    m_loading = true;
    m_errorText.clear();
    emit changed();
    QList<HistoryItem> items;
    std::exception_ptr failure;
    try {
        auto loading = m_catalog.fetchRemoteHistory(kHistoryLimit, kHistoryPage);
        items = co_await loading;
    } catch (...) {
        failure = std::current_exception();
    }
    // The pop-up may be destroyed during the request, so no member is touched before this check.
    if (!self)
        co_return;
    m_loading = false;
    // Rows of a previous load stay until the answer arrives, then go even when it is a failure.
    m_today.clear();
    m_earlier.clear();
    if (failure) {
        m_errorText = QStringLiteral("历史加载失败：") + describeError(failure);
    } else {
        // Read once after the answer, so all rows are judged against the same moment, even around
        // midnight.
        const QDateTime now = m_now();
        for (HistoryItem &item : items)
            (isHistoryStampToday(item.updatedAt, now) ? m_today : m_earlier).append(std::move(item));
    }
    emit changed();
}

void HistoryPopoverState::openItem(const HistoryItem &item) { openHistoryItem(item); }

} // namespace tavik
