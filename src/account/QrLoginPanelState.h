#pragma once

#include "models/AccountModels.h"
#include "services/AuthService.h"
#include "time/OneShotTimer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

namespace tavik {

class LoginDialogState;

namespace qr_text {
inline const QString kLoading = QStringLiteral("二维码加载中");
inline const QString kRateLimited = QStringLiteral("二维码生成频繁，请稍后手动刷新");
inline const QString kNoSession = QStringLiteral("二维码登录未返回有效会话");
} // namespace qr_text

// Delays of the QR sign-in, in milliseconds.
inline constexpr qint64 kQrPollAfterFailureMs = 1500;
inline constexpr qint64 kQrPollFallbackMs = 1200;
// However soon the service asks to be polled again: never a tight loop.
inline constexpr qint64 kQrPollFloorMs = 800;

// The refusal the service gives when codes are asked for too often.
bool isQrRateLimited(const QString &text);
// The viewer's text of a failure, or the rate-limit text.
QString qrErrorText(const std::exception_ptr &failure);

// The QR-code sign-in beside the login forms: asks for a ticket while shown,
// polls it until it is confirmed, cancelled or expired, and hands a
// confirmed session to the login dialog. Hiding the panel (the register view)
// stops polling and gives the ticket back; showing it again starts over with
// a new ticket. Main thread only.
class QrLoginPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavik::LoginDialogState *dialogState READ dialogState WRITE setDialogState NOTIFY dialogStateChanged FINAL)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString qrContent READ qrContent NOTIFY changed FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY changed FINAL)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed FINAL)
public:
    explicit QrLoginPanelState(QObject *parent = nullptr);
    explicit QrLoginPanelState(AuthService &auth, QObject *parent = nullptr);
    ~QrLoginPanelState() override;

    LoginDialogState *dialogState() const { return m_dialog; }
    void setDialogState(LoginDialogState *dialog);
    bool isShown() const { return m_shown; }
    // Showing starts a new ticket; hiding runs stopQrLogin.
    void setShown(bool shown);

    QString qrContent() const { return m_ticket ? m_ticket->qrContent : QString(); }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failure.has_value(); }
    // The ticket failure's text when the ticket failed, else the status text.
    QString statusLine() const { return m_failure.value_or(m_statusText); }
    const QString &statusText() const { return m_statusText; }
    const std::optional<QrLoginTicket> &ticket() const { return m_ticket; }
    bool isDone() const { return m_done; }
    bool hasPendingPoll() const { return m_pollTimer.isActive(); }

    QCoro::Task<QrLoginTicket> startQrLogin();
    void scheduleQrPoll(const QString &sessionId, qint64 delayMs);
    QCoro::Task<> pollQrLogin(QString sessionId);
    void stopQrLogin();
    Q_INVOKABLE void refreshQrCode();
    void setQrStatus(const QString &text);

signals:
    void dialogStateChanged();
    void shownChanged();
    void changed();

private:
    // Whether the life that started `life` is still the panel's.
    bool isCurrent(quint64 life) const { return m_shown && m_life == life; }
    QCoro::Task<> loadTicket();
    QCoro::Task<> acceptSession(SessionPtr session, quint64 life);

    AuthService &m_auth;
    QPointer<LoginDialogState> m_dialog;
    bool m_shown = false;
    quint64 m_life = 0;
    OneShotTimer m_pollTimer;
    std::optional<QrLoginTicket> m_ticket;
    QString m_statusText = qr_text::kLoading;
    bool m_loading = false;
    std::optional<QString> m_failure;
    bool m_done = false;
};

} // namespace tavik
