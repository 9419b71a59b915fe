#pragma once

#include "models/AccountModels.h"
#include "services/AuthService.h"
#include "services/CatalogService.h"
#include "time/OneShotTimer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tavik {

namespace vip_text {
inline const QString kScanToPay = QStringLiteral("请使用手机扫码支付");
inline const QString kScanned = QStringLiteral("已扫码，等待手机端完成支付");
inline const QString kAwaitingConfirmation = QStringLiteral("等待支付结果确认");
inline const QString kExpired = QStringLiteral("支付二维码已过期");
inline const QString kQrExpiredMark = QStringLiteral("二维码已过期");
inline const QString kPaidRefreshing = QStringLiteral("支付成功，正在刷新会员状态");
inline const QString kPaidRefreshFailed = QStringLiteral("支付成功，会员状态刷新失败，请重启应用");
} // namespace vip_text

// Delays of the payment polling, in milliseconds.
inline constexpr qint64 kPaymentPollDefaultMs = 800;
inline constexpr qint64 kPaymentPollAfterFailureMs = 1800;
inline constexpr qint64 kPaidRefreshFailedHoldMs = 2000;

bool isSiteWidePlan(const VipPlan &plan);
// Site-wide plans first, then the smaller face value.
bool comparePlans(const VipPlan &a, const VipPlan &b);
qint64 clampPollDelay(qint64 ms);
bool isPaidStatus(const QString &status);
bool isClosedStatus(const QString &status);
bool isScannedStatus(const QString &status);
// The card's title: the plan's own, else its face value and unit ("3月 VIP").
QString vipPlanTitle(const VipPlan &plan);

// The VIP purchase dialog's state: the plans, the payment order of the
// selected plan and the polling of its status until paid or closed. Main
// thread only; every awaited step checks that the dialog is still open, that
// its attempt is the newest and that its plan is still the selected one.
class VipPurchaseDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList plans READ planList NOTIFY changed FINAL)
    // Numbers for the views (plan ids and prices are far below 2^53).
    Q_PROPERTY(double selectedPlanId READ selectedPlanIdNumber NOTIFY changed FINAL)
    Q_PROPERTY(double selectedPrice READ selectedPriceNumber NOTIFY changed FINAL)
    Q_PROPERTY(bool plansLoading READ plansLoading NOTIFY changed FINAL)
    Q_PROPERTY(bool orderLoading READ orderLoading NOTIFY changed FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY changed FINAL)
    Q_PROPERTY(QString qrContent READ qrContent NOTIFY changed FINAL)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed FINAL)
    Q_PROPERTY(bool hasChannelPlans READ hasChannelPlans NOTIFY changed FINAL)
    Q_PROPERTY(QString viewerName READ viewerName NOTIFY sessionChanged FINAL)
    Q_PROPERTY(QString viewerUid READ viewerUid NOTIFY sessionChanged FINAL)
    Q_PROPERTY(QString viewerAvatar READ viewerAvatar NOTIFY sessionChanged FINAL)
    Q_PROPERTY(QString viewerInitial READ viewerInitial NOTIFY sessionChanged FINAL)
public:
    using SessionSink = std::function<void(SessionPtr)>;
    using Closer = std::function<void()>;

    explicit VipPurchaseDialogState(QObject *parent = nullptr);
    VipPurchaseDialogState(CatalogService &catalog, AuthService &auth, QObject *parent = nullptr);
    ~VipPurchaseDialogState() override;

    // The viewer shown in the dialog's header.
    void setSession(SessionPtr session);
    QString viewerName() const;
    QString viewerUid() const;
    QString viewerAvatar() const { return m_session ? m_session->avatar : QString(); }
    QString viewerInitial() const;
    void setOnSession(SessionSink sink) { m_onSession = std::move(sink); }
    void setCloser(Closer closer) { m_closer = std::move(closer); }
    // Starts the plan load; the dialog calls it once it is up.
    void setUp();
    // The dialog went: nothing is changed afterwards, no timer is left.
    void tearDown();

    const QList<VipPlan> &plans() const { return m_plans; }
    // The plans with cards: the site-wide ones when there are any, else all.
    QVariantList planList() const;
    bool hasChannelPlans() const;
    const std::optional<VipPlan> &selectedPlan() const { return m_selected; }
    qint64 selectedPlanId() const { return m_selected ? m_selected->id : 0; }
    qint64 selectedPrice() const { return m_selected ? m_selected->price : 0; }
    double selectedPlanIdNumber() const { return double(selectedPlanId()); }
    double selectedPriceNumber() const { return double(selectedPrice()); }
    const std::optional<PaymentOrder> &order() const { return m_order; }
    bool plansLoading() const { return m_plansLoading; }
    bool orderLoading() const { return m_orderLoading; }
    bool failed() const { return m_error.has_value(); }
    const std::optional<QString> &error() const { return m_error; }
    QString qrContent() const { return m_order ? m_order->qrContent : QString(); }
    const QString &statusText() const { return m_statusText; }
    bool hasPendingPoll() const { return m_pollTimer.isActive(); }
    bool isOpen() const { return m_open; }

    QCoro::Task<> loadVipPlans();
    Q_INVOKABLE void refreshOrder() { createPaymentOrder(); }
    QCoro::Task<> createPaymentOrder();
    Q_INVOKABLE void selectPlanById(qint64 planId);
    void selectVipPlan(const VipPlan &plan);
    void schedulePaymentPoll(const PaymentOrder &order, qint64 planId, quint64 generation,
                             qint64 delayMs = kPaymentPollDefaultMs);
    QCoro::Task<> pollPaymentStatus(PaymentOrder order, qint64 planId, quint64 generation);
    QCoro::Task<> finishPurchase();
    void setPaymentStatusText(const QString &text);

signals:
    void changed();
    void sessionChanged();

private:
    bool isCurrent(quint64 generation, qint64 planId) const
    {
        return m_open && generation == m_generation && m_selected && m_selected->id == planId;
    }
    void close();

    SessionPtr m_session;
    CatalogService &m_catalog;
    AuthService &m_auth;
    SessionSink m_onSession;
    Closer m_closer;
    bool m_open = true;
    QList<VipPlan> m_plans;
    std::optional<VipPlan> m_selected;
    std::optional<PaymentOrder> m_order;
    quint64 m_generation = 0;
    OneShotTimer m_pollTimer;
    OneShotTimer m_holdTimer;
    bool m_plansLoading = true;
    bool m_orderLoading = false;
    std::optional<QString> m_error;
    QString m_statusText = vip_text::kScanToPay;
};

} // namespace tavik
