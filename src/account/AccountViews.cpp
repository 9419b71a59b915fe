/*
 * Gives the account views one shared object that formats session fields and opens dialogs. It
 * keeps no session of its own: the formatting calls work on the session passed in, and the
 * purchase dialog takes its session from the shell's controller. Sessions that come out of the
 * login and purchase dialogs return to the shell through the callback made by toShell.
 */
#include "AccountViews.h"

#include "AccountText.h"
#include "VipPurchaseScreen.h"
#include "services/LoginDialogHook.h"
#include "services/Membership.h"
#include "shell/MainShellState.h"
#include "views/RootNavigator.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantMap>

namespace tavik {

namespace {
// The hint of the first five profile rows; the e-mail and registration rows pass an empty one.
const QString kAppOnly = QStringLiteral("暂不支持，请前往APP操作。");
const QUrl kNotSupportedUrl(QStringLiteral("qrc:/qt/qml/Tavik/Account/NotSupportedDialog.qml"));

QVariantMap profileRow(const QString &label, const QString &value, const QString &hint)
{
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("hint"), hint}};
}

// A text of nothing but white space counts as not set.
QString trimmedOrNotSet(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("未设置") : trimmed;
}

// A callback that hands a new session to the shell while it is there.
SessionCallback toShell(MainShellState *shell)
{
    // The callback may be called after the shell is gone, so it holds a guarded pointer and then
    // drops the session. A null shell is accepted and behaves the same way.
    QPointer<MainShellState> guarded(shell);
    return [guarded](SessionPtr session) {
        if (guarded)
            guarded->applySessionToShell(std::move(session));
    };
}
} // namespace

AccountViews *AccountViews::create(QQmlEngine *, QJSEngine *)
{
    // Made on the first call and kept for the rest of the program, so a later engine gets the same
    // object.
    static AccountViews *views = new AccountViews;
    // Without C++ ownership the engine could delete the object and leave the static pointer
    // dangling for the next call.
    QQmlEngine::setObjectOwnership(views, QQmlEngine::CppOwnership);
    return views;
}

QString AccountViews::displayName(const UserSession &session) const { return sessionDisplayName(session); }

QString AccountViews::initial(const UserSession &session) const { return avatarInitial(sessionDisplayName(session)); }

bool AccountViews::isVip(const UserSession &session) const { return hasAnyActiveVip(session); }

QStringList AccountViews::grantLines(const UserSession &session) const { return vipGrantLines(session); }

// The tavik:: prefix reaches the free function; without it the member would call itself without
// end.
QString AccountViews::formatWatched(qint64 seconds) const { return tavik::formatWatched(seconds); }

QString AccountViews::watchedOf(const HistoryItem &item) const { return tavik::formatWatched(item.seconds); }

QVariantList AccountViews::profileRows(const UserSession &session) const
{
    return {
        profileRow(QStringLiteral("头像"), QString(), kAppOnly),
        profileRow(QStringLiteral("昵称"), sessionDisplayName(session), kAppOnly),
        profileRow(QStringLiteral("UID"), session.userId, kAppOnly),
        profileRow(QStringLiteral("性别"), profileSexText(session.sex), kAppOnly),
        profileRow(QStringLiteral("生日"), trimmedOrNotSet(session.birthday), kAppOnly),
        profileRow(QStringLiteral("邮箱号"), trimmedOrNotSet(session.email), QString()),
        profileRow(QStringLiteral("注册时间"), formatRegistrationTime(session.createdAt), QString()),
    };
}

void AccountViews::openVipPurchase(MainShellState *shell, QQuickItem *context) const
{
    if (!shell || !shell->controller())
        return;
    SessionPtr session = shell->controller()->state().session();
    // A missing or signed-out session opens no dialog and tells the caller nothing.
    if (!session || !session->loggedIn)
        return;
    showVipPurchaseDialog(context, std::move(session), toShell(shell));
}

void AccountViews::openLogin(MainShellState *shell, QQuickItem *context) const
{
    // Unlike the purchase, this checks neither shell nor session: with a null shell the dialog is
    // still requested and its new session is dropped.
    showLoginDialog(context, toShell(shell));
}

void AccountViews::openHistoryItem(const HistoryItem &item) const { tavik::openHistoryItem(item); }

void AccountViews::showNotSupported() const { RootNavigator::instance()->showDialog(kNotSupportedUrl, {}, true); }

} // namespace tavik
