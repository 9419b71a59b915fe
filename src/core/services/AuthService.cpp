/*
 * Runs the account commands over the transport and keeps the current session. Code and password
 * logins go through sendLogin, which parses the reply and publishes the session; refreshUserInfo
 * and endSession publish in their own way. All of these end in publishSession, which is where
 * observers are notified. The QR methods only pass data through: the caller supplies the session
 * id for each check or cancel, and nothing about it is kept here.
 */
#include "services/AuthService.h"

#include "services/LoginReplies.h"

#include <QPointer>

#include <exception>

namespace tavik {

namespace {

const QString kCaptchaFormatMessage = QStringLiteral("图形验证码接口返回格式非法");
const QString kQrTicketFormatMessage = QStringLiteral("二维码登录接口返回格式非法");
const QString kQrStatusFormatMessage = QStringLiteral("二维码登录轮询返回格式非法");

} // namespace

AuthService::AuthService(CommandTransport transport, QObject *parent)
    : QObject(parent)
    , m_transport(std::move(transport))
    , m_session(emptySession())
{
}

AuthService &AuthService::instance()
{
    static AuthService *service = new AuthService();
    return *service;
}

void AuthService::publishSession(SessionPtr session)
{
    if (!session)
        session = emptySession();
    if (session == m_session)
        return;
    // Stored before the signal, so a slot that calls session() already sees the new one.
    m_session = std::move(session);
    emit sessionChanged();
}

void AuthService::publishSession(const UserSession &session)
{
    publishSession(makeSession(session));
}

QCoro::Task<Json> AuthService::send(QString command, Json payload)
{
    return sendForJson(m_transport, std::move(command), std::move(payload));
}

QCoro::Task<SessionPtr> AuthService::sendLogin(QString command, Json payload)
{
    // The object may be destroyed while the reply is awaited. The guard is taken before the
    // suspension and tested after it, since publishSession would otherwise run on a dead object;
    // the caller gets the session either way.
    QPointer<AuthService> self(this);
    auto sent = send(std::move(command), std::move(payload));
    const Json reply = co_await sent;
    // If the command or this parsing throws, nothing is published and the previous session stays
    // current.
    SessionPtr session = parseLoginReply(reply);
    if (self)
        publishSession(session);
    co_return session;
}

QCoro::Task<SessionPtr> AuthService::refreshUserInfo()
{
    QPointer<AuthService> self(this);
    auto sent = send(QStringLiteral("auth.get_user_info"), Json::object());
    const Json reply = co_await sent;
    // A reply that isn't an object counts as signed out: the empty session replaces the current
    // one instead of an error being raised.
    SessionPtr session = reply.is_object() ? std::make_shared<const UserSession>(readUserSession(reply)) : emptySession();
    if (self)
        publishSession(session);
    co_return session;
}

QCoro::Task<SessionPtr> AuthService::submitCodeLogin(QString email, QString code)
{
    Json payload = Json::object();
    payload["email"] = trimmedUtf8(email);
    payload["code"] = trimmedUtf8(code);
    // Not a coroutine itself: it hands back the task of sendLogin, which owns the command and
    // payload.
    return sendLogin(QStringLiteral("auth.login_code"), std::move(payload));
}

QCoro::Task<SessionPtr> AuthService::submitPasswordLogin(QString account, QString password, bool remember)
{
    Json payload = Json::object();
    payload["account"] = trimmedUtf8(account);
    // Sent untrimmed, unlike the account, because spaces at either end may belong to the password.
    // submitRegistration does the same.
    payload["password"] = utf8(password);
    payload["remember"] = remember;
    return sendLogin(QStringLiteral("auth.login_password"), std::move(payload));
}

QCoro::Task<> AuthService::requestVerificationCode(QString type, QString email, QString uuid, QString dots)
{
    auto sent = send(QStringLiteral("auth.smscode"), buildSendCodeRequest(type, email, uuid, dots));
    // The reply's content isn't used; the caller learns of success by the task finishing without
    // an exception.
    co_await sent;
}

QCoro::Task<Captcha> AuthService::fetchCaptcha(QString type)
{
    Json payload = Json::object();
    payload["type"] = trimmedUtf8(type);
    auto sent = send(QStringLiteral("auth.captcha"), std::move(payload));
    const Json reply = co_await sent;
    co_return readObjectOrFail(reply, readCaptcha, kCaptchaFormatMessage);
}

QCoro::Task<> AuthService::submitRegistration(QString userName, QString email, QString code, QString password)
{
    Json payload = Json::object();
    payload["user_name"] = trimmedUtf8(userName);
    payload["email"] = trimmedUtf8(email);
    payload["smscode"] = trimmedUtf8(code);
    payload["password"] = utf8(password);
    auto sent = send(QStringLiteral("auth.register"), std::move(payload));
    co_await sent;
}

QCoro::Task<> AuthService::endSession()
{
    QPointer<AuthService> self(this);
    // C++ doesn't allow co_await inside a catch block, and the sign-out must happen on both paths.
    // So the failure is stored, the empty session is published, and only then is the failure
    // thrown again; throwing earlier would leave the viewer signed in locally.
    std::exception_ptr failure;
    try {
        auto sent = send(QStringLiteral("auth.logout"), Json::object());
        co_await sent;
    } catch (...) {
        failure = std::current_exception();
    }
    // The viewer is signed out here even when the service could not be told.
    if (self)
        publishSession(emptySession());
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QrLoginTicket> AuthService::createQrLogin()
{
    auto sent = send(QStringLiteral("auth.get_qr_code"), Json::object());
    const Json reply = co_await sent;
    co_return readObjectOrFail(reply, readQrLoginTicket, kQrTicketFormatMessage);
}

QCoro::Task<QrLoginStatus> AuthService::checkQrLogin(QString sessionId)
{
    Json payload = Json::object();
    payload["session_id"] = trimmedUtf8(sessionId);
    auto sent = send(QStringLiteral("auth.start_qr_login"), std::move(payload));
    const Json reply = co_await sent;
    co_return readObjectOrFail(reply, readQrLoginStatus, kQrStatusFormatMessage);
}

QCoro::Task<> AuthService::cancelQrLogin(QString sessionId)
{
    const QString id = trimText(sessionId);
    // Returning here makes cancelling harmless when no QR login was started, and an id of only
    // white space counts as empty.
    if (id.isEmpty())
        co_return;
    Json payload = Json::object();
    payload["session_id"] = id.toStdString();
    auto sent = send(QStringLiteral("auth.cancel_qr_login"), std::move(payload));
    co_await sent;
}

} // namespace tavik
