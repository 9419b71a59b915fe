/*
 * Turns the service's JSON replies into the account values: session, membership plans and records,
 * orders, QR login and captcha. The readers try several spellings of a key and fall back to
 * defaults, so a reply with gaps still gives a usable value. Order readers first strip the "data"
 * wrappers with unwrapReplyData, while the session and QR ticket readers look for a named inner
 * object and otherwise read the reply itself. readQrLoginStatus hands a nested session on to
 * readUserSession. The debug text replaces the access token with a marker.
 */
#include "AccountModels.h"

#include "DisplayFormat.h"
#include "ServiceText.h"

namespace tavik {

namespace {

// Static, so that unwrapReplyData can return a reference to it when the reply is not an object.
const Json &emptyObject()
{
    static const Json value = Json::object();
    return value;
}

// Gives nullptr for a member that is not an object, so a caller can test for the wrapper and fall
// back in one step.
const Json *objectMember(const Json &object, std::string_view key)
{
    const Json &member = jsonMember(object, key);
    return member.is_object() ? &member : nullptr;
}

// The session's own value, else the same keys in its "user" object.
QString textFromSessionThenUser(const Json &s, const Json *u, JsonKeys keys)
{
    // An empty text counts as missing here, so a blank value in the session does not hide the one
    // in "user".
    QString v = readFirstText(s, keys);
    if (v.isEmpty() && u)
        v = readFirstText(*u, keys);
    return v;
}

} // namespace

// For {"data":{"data":{"order_no":"A1"}}} the result is the innermost object; a third "data" would
// stay wrapped. The result can refer into the reply, which must therefore outlive it.
const Json &unwrapReplyData(const Json &reply)
{
    const Json *o = reply.is_object() ? &reply : &emptyObject();
    for (int level = 0; level < 2; ++level) {
        // A "data" that is an array or a plain value ends the walk, and the object holding it is
        // returned.
        const Json *data = objectMember(*o, "data");
        if (!data)
            break;
        o = data;
    }
    return *o;
}

const UserSession &emptyUserSession()
{
    static const UserSession session;
    return session;
}

QString UserSession::toDebugText() const
{
    QStringList grants;
    for (const VipEntitlement &v : vips)
        grants << QStringLiteral("%1@%2").arg(v.channel).arg(v.expiresAt);
    // Each arg call fills the lowest markers left: the first takes %1 to %7, the second %8 and the
    // last %9 to %12. A new field has to keep that order. The token only shows whether one is set.
    return QStringLiteral("UserSession(loggedIn=%1, userId=%2, account=%3, loginType=%4, token=%5, "
                          "displayName=%6, avatar=%7, sex=%8, birthday=%9, email=%10, createdAt=%11, vips=[%12])")
        .arg(loggedIn ? QStringLiteral("true") : QStringLiteral("false"), userId, account, loginType,
             accessToken.isEmpty() ? QStringLiteral("<none>") : QStringLiteral("<hidden>"), displayName, avatar)
        .arg(sex)
        .arg(birthday, email, createdAt, grants.join(QStringLiteral(", ")));
}

QDebug operator<<(QDebug debug, const UserSession &session)
{
    // Restores the caller's stream settings on return, so noquote does not affect what is printed
    // next.
    QDebugStateSaver saver(debug);
    debug.noquote() << session.toDebugText();
    return debug;
}

VipEntitlement readVipEntitlement(const Json &o)
{
    VipEntitlement v;
    v.channel = readFirstInt(o, {"vip_channel", "vipChannel", "channel"});
    v.expiresAt = readFirstText(o, {"vip_expired_at", "vipExpiredAt", "expired_at", "expires_at"});
    return v;
}

UserSession readUserSession(const Json &r)
{
    // Accepts both a reply with a "session" object and the bare session, which is what
    // readQrLoginStatus passes.
    const Json &s = objectMember(r, "session") ? jsonMember(r, "session") : r;
    const Json *u = objectMember(s, "user");

    UserSession session;
    session.loggedIn = readBool(jsonMember(s, "logged_in"));
    session.userId = textFromSessionThenUser(s, u, {"user_id", "uid", "id"});
    session.account = textFromSessionThenUser(s, u, {"account", "email", "phone"});
    session.loginType = readText(jsonMember(s, "login_type"));
    // The token is read from the session alone, never from the "user" object.
    session.accessToken = readFirstText(s, {"access_token", "token"});
    session.displayName = clipServiceName(textFromSessionThenUser(s, u, {"user_name", "nickname", "nick", "display_name", "name"}));
    session.avatar = textFromSessionThenUser(s, u, {"pic_url", "avatar", "avatar_url", "face"});
    // The source is chosen once: with a "user" object present, the session's own keys are not
    // consulted, unlike for the texts around it.
    session.sex = readFirstInt(u ? *u : s, {"sex", "gender"});
    session.birthday = textFromSessionThenUser(s, u, {"birthday", "birth_day", "birthdate"});
    session.email = textFromSessionThenUser(s, u, {"email"});
    session.createdAt =
        textFromSessionThenUser(s, u, {"created_at", "create_at", "createdAt", "reg_time", "register_time"});
    const Json &vips = jsonMember(s, "vips");
    // Anything but an array leaves the grants empty, and entries that are not objects are skipped.
    if (vips.is_array()) {
        for (const Json &item : vips) {
            if (item.is_object())
                session.vips.append(readVipEntitlement(item));
        }
    }
    return session;
}

VipPlan readVipPlan(const Json &o)
{
    VipPlan p;
    p.id = readFirstInt(o, {"id", "vip_id", "price_id"});
    p.title = clipServiceName(readFirstText(o, {"title", "name"}));
    p.price = readFirstInt(o, {"coin", "price", "amount"});
    p.channelName = clipServiceName(readFirstText(o, {"channel_name", "channelName"}, QStringLiteral("全站")));
    p.channelId = readFirstInt(o, {"channel_id", "channelId", "cid"});
    p.faceValue = readFirstInt(o, {"face_value", "faceValue", "value"});
    p.unit = readFirstInt(o, {"unit"});
    p.status = readFirstInt(o, {"status"});
    return p;
}

VipRecord readVipRecord(const Json &o)
{
    VipRecord r;
    r.channelName = clipServiceName(readFirstText(o, {"channel_name", "channelName", "title", "name"}, QStringLiteral("全频道")));
    // A non-zero value is joined with its unit: 3 with unit 2 gives "3月", 1 with unit 3 gives
    // "1年", and any other unit counts as days, so 7 gives "7天". With zero, the reply's own
    // duration text is used, or a dash.
    const qint64 value = readFirstInt(o, {"face_value", "faceValue", "value", "days"});
    if (value != 0) {
        const qint64 unit = readFirstInt(o, {"unit"});
        const QString suffix = unit == 2 ? QStringLiteral("月") : unit == 3 ? QStringLiteral("年") : QStringLiteral("天");
        r.durationText = QString::number(value) + suffix;
    } else {
        r.durationText = readFirstText(o, {"time", "duration"}, QStringLiteral("-"));
    }
    r.purchasedAt = formatTimestampText(
        readFirstText(o, {"create_at", "created_at", "purchase_time", "purchaseTime", "createdAt"}, QStringLiteral("-")));
    return r;
}

PaymentOrder readPaymentOrder(const Json &reply)
{
    const Json &o = unwrapReplyData(reply);
    PaymentOrder p;
    p.orderNo = readFirstText(o, {"order_no", "orderNo", "order", "order_sn", "order_id"});
    p.qrContent = readFirstText(o, {"qr_code", "qrCode", "qrcode", "qr", "qr_content", "qrContent", "code_url", "codeUrl",
                                    "url", "pay_url", "payUrl", "payment_url", "paymentUrl"});
    return p;
}

OrderStatus readOrderStatus(const Json &reply)
{
    // A reply that is not an object becomes an empty one here, so it reads as "pending".
    const Json &o = unwrapReplyData(reply);
    OrderStatus s;
    // The event keys are listed before "status", so a reply carrying both is described by its
    // "type" or "event".
    s.status = readFirstText(o, {"type", "event", "state", "status"}, QStringLiteral("pending"));
    s.message = readFirstText(o, {"message", "msg", "detail"});
    s.pollAfterMs = readFirstInt(o, {"poll_after_ms", "pollAfterMs", "next_poll_ms", "nextPollMs"});
    return s;
}

QrLoginTicket readQrLoginTicket(const Json &reply)
{
    const Json &t = objectMember(reply, "qr_login") ? jsonMember(reply, "qr_login") : reply;
    QrLoginTicket q;
    q.sessionId = readFirstText(t, {"session_id", "uuid", "order_id"});
    // Needs sessionId to be read already, as that is the last resort. A ticket with only
    // "uuid":"u1" gets "u1" as its QR content too, since "uuid" is not among the content keys.
    q.qrContent = readFirstText(t, {"qr_content", "content", "qr_url", "url", "session_id"}, q.sessionId);
    q.message = readFirstText(t, {"message", "msg"}, kQrWaitingMessage);
    const qint64 poll = readInt(jsonMember(t, "poll_after_ms"));
    // Zero or a negative delay becomes 1500 ms, so a caller waiting this long never polls without
    // a pause.
    q.pollAfterMs = poll < 1 ? 1500 : poll;
    return q;
}

QrLoginStatus readQrLoginStatus(const Json &r)
{
    const Json *q = objectMember(r, "qr_login");
    const Json *o = objectMember(r, "order_status");
    QrLoginStatus s;
    s.status = readText(jsonMember(r, "status"), QStringLiteral("polling"));
    // The source is picked by presence, not by whether it has a message: a "qr_login" without one
    // gives the waiting text even if the reply has its own message.
    const Json &messageSource = q ? *q : (o ? *o : r);
    s.message = readFirstText(messageSource, {"message", "msg"}, kQrWaitingMessage);
    // Unlike in the ticket, the delay is passed on without a minimum, and it is 0 when there is no
    // "qr_login".
    s.pollAfterMs = q ? readInt(jsonMember(*q, "poll_after_ms")) : 0;
    // Without a session object the optional stays unset, which callers can tell apart from an
    // empty session.
    if (const Json *session = objectMember(r, "session"))
        s.session = readUserSession(*session);
    return s;
}

Captcha readCaptcha(const Json &o)
{
    Captcha c;
    c.uuid = readFirstText(o, {"uuid", "id", "captcha_uuid"});
    c.image = readFirstText(o, {"image_base64", "imageBase64", "image", "captcha"});
    return c;
}

} // namespace tavik
