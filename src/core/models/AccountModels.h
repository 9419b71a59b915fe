#pragma once

#include "JsonReaders.h"
#include "ServiceText.h"

#include <QDebug>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

// The signed-in viewer, membership plans and records, payment orders, QR
// login and the image captcha, each read tolerantly from a reply object.
namespace tavik {

// One VIP grant of a session; channel -1 stands for every channel.
struct VipEntitlement {
    Q_GADGET
    Q_PROPERTY(qint64 channel MEMBER channel FINAL)
    Q_PROPERTY(QString expiresAt MEMBER expiresAt FINAL)
public:
    qint64 channel = 0;
    QString expiresAt;

    bool operator==(const VipEntitlement &) const = default;
};

// The viewer. The empty session stands for a viewer who is not signed in.
// The access token is deliberately not a property and never printed.
struct UserSession {
    Q_GADGET
    Q_PROPERTY(bool loggedIn MEMBER loggedIn FINAL)
    Q_PROPERTY(QString userId MEMBER userId FINAL)
    Q_PROPERTY(QString account MEMBER account FINAL)
    Q_PROPERTY(QString loginType MEMBER loginType FINAL)
    Q_PROPERTY(QString displayName READ shownDisplayName FINAL)
    Q_PROPERTY(QString avatar MEMBER avatar FINAL)
    Q_PROPERTY(qint64 sex MEMBER sex FINAL)
    Q_PROPERTY(QString birthday MEMBER birthday FINAL)
    Q_PROPERTY(QString email MEMBER email FINAL)
    Q_PROPERTY(QString createdAt MEMBER createdAt FINAL)
public:
    bool loggedIn = false;
    QString userId;
    QString account;
    QString loginType;
    QString accessToken;
    QString displayName;
    QString avatar;
    qint64 sex = 0;
    QString birthday;
    QString email;
    QString createdAt;
    QList<VipEntitlement> vips;

    // What the views show (the service's text without direction tricks).
    QString shownDisplayName() const { return shownServiceText(displayName); }
    bool operator==(const UserSession &) const = default;

    // Every field but the token, for diagnostics.
    QString toDebugText() const;
};

// The shared empty session.
const UserSession &emptyUserSession();

QDebug operator<<(QDebug debug, const UserSession &session);

struct VipPlan {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id FINAL)
    Q_PROPERTY(QString title READ shownTitle FINAL)
    Q_PROPERTY(qint64 price MEMBER price FINAL)
    Q_PROPERTY(QString channelName READ shownChannelName FINAL)
    Q_PROPERTY(qint64 channelId MEMBER channelId FINAL)
    Q_PROPERTY(qint64 faceValue MEMBER faceValue FINAL)
    Q_PROPERTY(qint64 unit MEMBER unit FINAL)
    Q_PROPERTY(qint64 status MEMBER status FINAL)
public:
    qint64 id = 0;
    QString title;
    qint64 price = 0;
    QString channelName = QStringLiteral("全站");
    qint64 channelId = 0;
    qint64 faceValue = 0;
    qint64 unit = 0;
    qint64 status = 0;

    // What the views show (the service's text without direction tricks).
    QString shownTitle() const { return shownServiceText(title); }
    QString shownChannelName() const { return shownServiceText(channelName); }
    bool operator==(const VipPlan &) const = default;
};

// One purchase record; every field is a display text.
struct VipRecord {
    Q_GADGET
    Q_PROPERTY(QString channelName READ shownChannelName FINAL)
    Q_PROPERTY(QString durationText READ shownDurationText FINAL)
    Q_PROPERTY(QString purchasedAt MEMBER purchasedAt FINAL)
public:
    QString channelName;
    QString durationText;
    QString purchasedAt;

    // What the views show (the service's text without direction tricks).
    QString shownChannelName() const { return shownServiceText(channelName); }
    QString shownDurationText() const { return shownServiceText(durationText); }
    bool operator==(const VipRecord &) const = default;
};

struct PaymentOrder {
    QString orderNo;
    QString qrContent; // what the payment QR code shows; never logged

    bool operator==(const PaymentOrder &) const = default;
};

struct OrderStatus {
    QString status = QStringLiteral("pending");
    QString message;
    qint64 pollAfterMs = 0;

    bool operator==(const OrderStatus &) const = default;
};

inline const QString kQrWaitingMessage = QStringLiteral("二维码已生成，等待扫码");

struct QrLoginTicket {
    QString sessionId;
    QString qrContent;
    QString message = kQrWaitingMessage;
    qint64 pollAfterMs = 1500;

    bool operator==(const QrLoginTicket &) const = default;
};

struct QrLoginStatus {
    QString status = QStringLiteral("polling");
    QString message = kQrWaitingMessage;
    qint64 pollAfterMs = 0;
    std::optional<UserSession> session;

    bool operator==(const QrLoginStatus &) const = default;
};

struct Captcha {
    QString uuid;
    QString image; // Base64, possibly a data address with a header before a comma

    bool operator==(const Captcha &) const = default;
};

UserSession readUserSession(const Json &reply);
VipEntitlement readVipEntitlement(const Json &object);
VipPlan readVipPlan(const Json &object);
VipRecord readVipRecord(const Json &object);
// These two also take a reply that is not an object, and unwrap "data" up to twice.
PaymentOrder readPaymentOrder(const Json &reply);
OrderStatus readOrderStatus(const Json &reply);
QrLoginTicket readQrLoginTicket(const Json &reply);
QrLoginStatus readQrLoginStatus(const Json &reply);
Captcha readCaptcha(const Json &object);

// The object under "data", once or twice nested, else the reply itself when
// it is an object, else an empty object.
const Json &unwrapReplyData(const Json &reply);

} // namespace tavik
