/*
 * Drives a membership purchase from plan list to refreshed session. Loading the plans selects one
 * and creates its order; the order is polled until it is paid, closed or replaced, and a paid one
 * leads to finishPurchase, which refreshes the user and closes the dialog. Each order carries a
 * generation number and its plan id, and replies are checked against both after an await. Clearing
 * m_open in tearDown makes the remaining steps stop.
 */
#include "VipPurchaseDialogState.h"

#include "LoginApi.h"
#include "models/ErrorText.h"
#include "models/JsonReaders.h"
#include "services/Membership.h"

#include <QVariant>
#include <algorithm>

namespace tavik {

using namespace vip_text;

namespace {
QString statusWord(const QString &status) { return trimText(status).toLower(); }
} // namespace

bool isSiteWidePlan(const VipPlan &plan)
{
    return plan.channelName == QStringLiteral("全站") || plan.channelId == -1;
}

bool comparePlans(const VipPlan &a, const VipPlan &b)
{
    // Site-wide plans come first, then the smaller face value. Site-wide 12, channel 1 and
    // site-wide 1 end up as site-wide 1, site-wide 12, channel 1. Equal plans keep the service's
    // order through the stable sort.
    const bool siteA = isSiteWidePlan(a);
    const bool siteB = isSiteWidePlan(b);
    if (siteA != siteB)
        return siteA;
    return a.faceValue < b.faceValue;
}

qint64 clampPollDelay(qint64 ms)
{
    // A missing or negative delay gets a default, and others are held between 800 and 5000 ms: 0
    // gives 1500, 300 gives 800, 3000 stays and 9000 gives 5000.
    if (ms < 1)
        return 1500;
    if (ms < 800)
        return 800;
    return std::min<qint64>(ms, 5000);
}

bool isPaidStatus(const QString &status)
{
    // Case and surrounding blanks do not matter, so " Success " counts as paid.
    const QString s = statusWord(status);
    return s == u"shipped" || s == u"success";
}

bool isClosedStatus(const QString &status)
{
    static const QStringList closed{QStringLiteral("close"), QStringLiteral("closed"), QStringLiteral("error"),
                                    QStringLiteral("expire"), QStringLiteral("expired"), QStringLiteral("cancelled")};
    return closed.contains(statusWord(status));
}

QString vipPlanTitle(const VipPlan &plan)
{
    if (!plan.title.isEmpty())
        return plan.shownTitle();
    // Without a title one is built from value and unit: value 3 with unit 2 gives "3月 VIP". Units
    // other than 2 and 3 are shown as days.
    const QString unit = plan.unit == 2 ? QStringLiteral("月") : plan.unit == 3 ? QStringLiteral("年") : QStringLiteral("天");
    return QString::number(plan.faceValue) + unit + QStringLiteral(" VIP");
}

bool isScannedStatus(const QString &status) { return statusWord(status) == u"unpaid_scan"; }

VipPurchaseDialogState::VipPurchaseDialogState(QObject *parent)
    : VipPurchaseDialogState(accountCatalog(), accountAuth(), parent)
{
}

VipPurchaseDialogState::VipPurchaseDialogState(CatalogService &catalog, AuthService &auth, QObject *parent)
    : QObject(parent), m_catalog(catalog), m_auth(auth)
{
}

VipPurchaseDialogState::~VipPurchaseDialogState() { tearDown(); }

void VipPurchaseDialogState::setUp() { loadVipPlans(); }

void VipPurchaseDialogState::tearDown()
{
    // Coroutines cannot be cancelled here, so those still waiting look at m_open when they resume
    // and drop their result.
    m_open = false;
    m_pollTimer.cancel();
    m_holdTimer.cancel();
}

void VipPurchaseDialogState::setSession(SessionPtr session)
{
    m_session = std::move(session);
    emit sessionChanged();
}

QString VipPurchaseDialogState::viewerName() const
{
    return m_session ? sessionDisplayName(*m_session) : QString();
}

QString VipPurchaseDialogState::viewerUid() const
{
    if (!m_session)
        return {};
    // The account name stands in when the session has no user id.
    return m_session->userId.isEmpty() ? m_session->account : m_session->userId;
}

QString VipPurchaseDialogState::viewerInitial() const { return avatarInitial(viewerName()); }

QVariantList VipPurchaseDialogState::planList() const
{
    // Channel plans are listed only when there is no site-wide plan at all. With two site-wide and
    // three channel plans the list has two entries.
    const bool anySiteWide = std::any_of(m_plans.cbegin(), m_plans.cend(), isSiteWidePlan);
    QVariantList list;
    for (const VipPlan &plan : m_plans)
        if (!anySiteWide || isSiteWidePlan(plan))
            list << QVariantMap{{QStringLiteral("id"), plan.id},
                                {QStringLiteral("title"), vipPlanTitle(plan)},
                                {QStringLiteral("price"), plan.price}};
    return list;
}

bool VipPurchaseDialogState::hasChannelPlans() const
{
    // Looks at all loaded plans, so it can be true while planList leaves the channel plans out.
    return std::any_of(m_plans.cbegin(), m_plans.cend(), [](const VipPlan &p) { return !isSiteWidePlan(p); });
}

void VipPurchaseDialogState::setPaymentStatusText(const QString &text)
{
    // Polls often repeat the same text, and this check spares the view a needless signal.
    if (text == m_statusText)
        return;
    m_statusText = text;
    emit changed();
}

QCoro::Task<> VipPurchaseDialogState::loadVipPlans()
{
    QPointer<VipPurchaseDialogState> self(this);
    m_plansLoading = true;
    m_error.reset();
    emit changed();
    std::exception_ptr failure;
    try {
        auto fetchVipPlansTask = m_catalog.fetchVipPlans();
        QList<VipPlan> plans = co_await fetchVipPlansTask;
        std::stable_sort(plans.begin(), plans.end(), comparePlans);
        if (!self || !self->m_open)
            co_return;
        const auto preferred = std::find_if(plans.cbegin(), plans.cend(), isSiteWidePlan);
        m_plans = plans;
        // After the sort this is the site-wide plan with the smallest face value. With no plans at
        // all the selection is cleared and createPaymentOrder returns at once.
        if (preferred != plans.cend())
            m_selected = *preferred;
        else if (!plans.isEmpty())
            m_selected = plans.first();
        else
            m_selected.reset();
        m_plansLoading = false;
        emit changed();
        createPaymentOrder();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Failures are handled after the catch block, with the same check as on success, so a closed
    // dialog gets no error text.
    if (!self || !self->m_open)
        co_return;
    m_plansLoading = false;
    m_error = describeError(failure);
    emit changed();
}

QCoro::Task<> VipPurchaseDialogState::createPaymentOrder()
{
    if (!m_selected || !m_open)
        co_return;
    QPointer<VipPurchaseDialogState> self(this);
    // Each order gets a new number, so a late reply or poll for an earlier order, even one for the
    // same plan, can be told apart.
    const quint64 gen = ++m_generation;
    const qint64 planId = m_selected->id;
    // The old order's poll and code go before the request, so the viewer cannot scan a code for
    // the plan just left.
    m_pollTimer.cancel();
    m_orderLoading = true;
    m_order.reset();
    m_error.reset();
    m_statusText = kScanToPay;
    emit changed();
    const auto current = [&self, gen, planId] { return self && self->isCurrent(gen, planId); };
    try {
        auto createVipOrderTask = m_catalog.createVipOrder(planId);
        const PaymentOrder order = co_await createVipOrderTask;
        // A reply for a replaced order is dropped without touching m_orderLoading, which by then
        // belongs to the newer request.
        if (current()) {
            m_order = order;
            m_orderLoading = false;
            emit changed();
            schedulePaymentPoll(order, planId, gen);
        }
        co_return;
    } catch (...) {
        if (current())
            m_error = describeError(std::current_exception());
    }
    if (current()) {
        m_orderLoading = false;
        emit changed();
    }
}

void VipPurchaseDialogState::selectPlanById(qint64 planId)
{
    // An id that is not among the loaded plans is ignored.
    const auto plan = std::find_if(m_plans.cbegin(), m_plans.cend(), [planId](const VipPlan &p) { return p.id == planId; });
    if (plan != m_plans.cend())
        selectVipPlan(*plan);
}

void VipPurchaseDialogState::selectVipPlan(const VipPlan &plan)
{
    // Choosing the selected plan again keeps its order and code instead of creating a second
    // order.
    if (m_selected && m_selected->id == plan.id)
        return;
    m_selected = plan;
    emit changed();
    createPaymentOrder();
}

void VipPurchaseDialogState::schedulePaymentPoll(const PaymentOrder &order, qint64 planId, quint64 generation,
                                                 qint64 delayMs)
{
    m_pollTimer.cancel();
    // An order without a number cannot be queried, so it is shown but not polled.
    if (trimText(order.orderNo).isEmpty())
        return;
    QPointer<VipPurchaseDialogState> self(this);
    // The order, plan and generation are copied into the callback, so the poll tests what was
    // current when it was scheduled.
    m_pollTimer.start(std::chrono::milliseconds(clampPollDelay(delayMs)), [self, order, planId, generation] {
        if (self)
            self->pollPaymentStatus(order, planId, generation);
    });
}

QCoro::Task<> VipPurchaseDialogState::pollPaymentStatus(PaymentOrder order, qint64 planId, quint64 generation)
{
    if (!isCurrent(generation, planId))
        co_return;
    QPointer<VipPurchaseDialogState> self(this);
    const auto current = [&self, generation, planId] { return self && self->isCurrent(generation, planId); };
    bool queryFailed = false;
    try {
        auto querying = m_catalog.queryOrderStatus(order.orderNo);
        const OrderStatus reply = co_await querying;
        // The reply speaks of the order polled; an order replaced meanwhile
        // (another plan, a refresh) is not this dialog's any more.
        if (!current())
            co_return;
        if (isPaidStatus(reply.status)) {
            auto finishing = finishPurchase();
            co_await finishing;
            co_return;
        }
        if (isClosedStatus(reply.status)) {
            // A closed order is removed and no further poll is scheduled. The service's message
            // becomes the error, or kQrExpiredMark when that message is blank.
            m_order.reset();
            m_error = trimText(reply.message).isEmpty() ? kQrExpiredMark : reply.message;
            m_statusText = kExpired;
            emit changed();
            co_return;
        }
        // A scanned but unpaid order only changes the text; polling goes on at the pace the reply
        // asks for, within clampPollDelay's limits.
        setPaymentStatusText(isScannedStatus(reply.status) ? kScanned : kScanToPay);
        schedulePaymentPoll(order, planId, generation, reply.pollAfterMs);
        co_return;
    } catch (...) {
        queryFailed = true;
    }
    if (!queryFailed || !current())
        co_return;
    // A failed query says nothing about the payment, so the order stays on show and is asked about
    // again.
    setPaymentStatusText(kAwaitingConfirmation);
    schedulePaymentPoll(order, planId, generation, kPaymentPollAfterFailureMs);
}

QCoro::Task<> VipPurchaseDialogState::finishPurchase()
{
    m_pollTimer.cancel();
    if (!m_open)
        co_return;
    // No other order may start or poll while the paid one finishes.
    ++m_generation;
    setPaymentStatusText(kPaidRefreshing);
    QPointer<VipPurchaseDialogState> self(this);
    try {
        auto refreshUserInfoTask = m_auth.refreshUserInfo();
        SessionPtr session = co_await refreshUserInfoTask;
        if (!self || !self->m_open)
            co_return;
        // The session is handed over before close, whose closer may remove the dialog. An
        // exception from this callback is caught below and treated like a failed refresh.
        if (m_onSession)
            m_onSession(session);
        close();
        co_return;
    } catch (...) {
    }
    if (!self || !self->m_open)
        co_return;
    // The payment itself went through, so this is shown as a status rather than an error, and the
    // dialog stays open for the hold time so the text can be read.
    setPaymentStatusText(kPaidRefreshFailed);
    m_holdTimer.start(std::chrono::milliseconds(kPaidRefreshFailedHoldMs), [self] {
        if (self && self->m_open)
            self->close();
    });
}

void VipPurchaseDialogState::close()
{
    // A local copy is called because the closer may destroy this object and m_closer with it.
    // Timers are stopped first, and no member is used afterwards.
    const Closer closer = m_closer;
    tearDown();
    if (closer)
        closer();
}

} // namespace tavik
