/*
 * Turns the page's button presses into asynchronous service calls and writes the outcome back to
 * the page controller. The calls are coroutines, so the page can close or be deleted while one is
 * suspended; code that resumes checks a QPointer and isOpen() before it touches the page again.
 * The favourite path is guarded by the controller's busy flag and shows failures in a timed
 * message, while the feedback path lets its errors travel in the returned task.
 */
#include "WatchPageActions.h"

#include "WatchPageController.h"
#include "models/ErrorText.h"
#include "services/AuthService.h"
#include "services/CatalogService.h"
#include "views/RootNavigator.h"

#include <QQmlEngine>
#include <QUrl>

namespace tavik {

namespace {
const QUrl kFeedbackDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Watch/FeedbackDialog.qml"));

FeedbackDialogOpener &feedbackOpener()
{
    static FeedbackDialogOpener opener;
    return opener;
}

// On the root navigator; the dialog's state goes with its route and closes it
// once the report is sent.
void showFeedbackDialog(FeedbackDialogState *state)
{
    // The state is handed to QML as a property value; C++ ownership keeps the engine's garbage
    // collector from deleting it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    NavigatorRoute *route =
        RootNavigator::instance()->showDialog(kFeedbackDialogUrl, {{QStringLiteral("dialogState"), QVariant::fromValue(state)}});
    if (!route) {
        // Without a route there is no parent to take the state, so it is freed here.
        delete state;
        return;
    }
    // A send still in flight then changes nothing.
    state->setParent(route);
    QObject::connect(state, &FeedbackDialogState::closeRequested, route, [route] { route->close(); });
    QObject::connect(route, &NavigatorRoute::closed, state, [state] { state->dispose(); });
}
// The send of a dialog whose page has gone.
QCoro::Task<> pageClosed()
{
    throw AppError(QStringLiteral("反馈失败"));
    // Never reached, but it makes this function a coroutine: the exception is then kept in the
    // task and thrown where the task is awaited, not at the call.
    co_return;
}
} // namespace

void setFeedbackDialogOpener(FeedbackDialogOpener opener) { feedbackOpener() = std::move(opener); }

WatchPageActions::WatchPageActions(WatchPageController *controller, WatchPageCalls calls, QObject *parent)
    : QObject(parent), m_controller(controller), m_calls(std::move(calls))
{
    // Each call is filled in separately, so a caller may replace one and leave the others to the
    // services.
    if (!m_calls.setFavorite)
        m_calls.setFavorite = [](bool add, QString id) {
            return CatalogService::instance().setFavorite(add, std::move(id));
        };
    if (!m_calls.refreshSession)
        m_calls.refreshSession = [] { return AuthService::instance().refreshUserInfo(); };
    if (!m_calls.reportProblem)
        m_calls.reportProblem = [](QString text, QString id, QString part, QString line, QString uid) {
            return CatalogService::instance().reportVideoProblem(std::move(text), std::move(id), std::move(part),
                                                                 std::move(line), std::move(uid));
        };
}

bool WatchPageActions::isOpen() const { return !m_disposed && m_controller && !m_controller->isDisposed(); }

void WatchPageActions::toggleFavorite()
{
    // The busy flag allows one toggle at a time; a second press while a request runs is dropped.
    if (!isOpen() || m_controller->favorite().busy || m_controller->target().video.id.isEmpty())
        return;
    runToggleFavorite();
}

QCoro::Task<> WatchPageActions::runToggleFavorite()
{
    // Both values are read before the suspension, so the request and the later update use the
    // state at the moment of the press.
    const bool was = m_controller->favorite().favorited;
    const QString id = m_controller->target().video.id;
    m_controller->setFavoriteBusy(true);
    QPointer<WatchPageActions> self(this);
    std::optional<QString> failure;
    try {
        auto setFavoriteTask = m_calls.setFavorite(!was, id);
        co_await setFavoriteTask;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    // The member check must come after the pointer check, since isOpen() reads this object. The
    // busy flag needs no clearing on a closed page.
    if (!self || !isOpen())
        co_return;
    if (failure)
        showFavoriteMessage(QStringLiteral("收藏失败: ") + *failure);
    else
        m_controller->setFavorited(!was);
    m_controller->setFavoriteBusy(false);
}

void WatchPageActions::showFavoriteMessage(const QString &text)
{
    m_favoriteMessage = text;
    emit favoriteMessageChanged();
    QPointer<WatchPageActions> self(this);
    m_messageTimer.start(kMessageDuration, [self] {
        if (!self || self->m_favoriteMessage.isEmpty())
            return;
        self->m_favoriteMessage.clear();
        emit self->favoriteMessageChanged();
    });
}

void WatchPageActions::openFeedbackDialog()
{
    if (!isOpen())
        return;
    const PlayTarget &target = m_controller->target();
    QPointer<WatchPageActions> self(this);
    // The dialog can outlive the page, so its callback holds a guarded pointer and falls back to a
    // task that fails.
    auto *state = new FeedbackDialogState(target.video, target.part, [self](QString text) {
        return self ? self->sendFeedback(std::move(text)) : pageClosed();
    });
    if (const FeedbackDialogOpener &open = feedbackOpener())
        open(state);
    else
        showFeedbackDialog(state);
}

QCoro::Task<> WatchPageActions::sendFeedback(QString text)
{
    QPointer<WatchPageActions> self(this);
    auto refreshSessionTask = m_calls.refreshSession();
    const SessionPtr session = co_await refreshSessionTask;
    // Checked before the page is, so a signed-out user gets the sign-in message even if the page
    // has closed meanwhile.
    if (!session || !session->loggedIn)
        throw AppError(QString::fromUtf16(kSignInFirst));
    // The page may have closed while the session was refreshed.
    if (!self || !isOpen())
        throw AppError(QStringLiteral("反馈失败"));
    // A copy, not a reference: the target may be replaced while the report is being sent.
    const PlayTarget target = m_controller->target();
    auto reportProblemTask = m_calls.reportProblem(std::move(text), target.video.id, target.part, target.line, session->userId);
    co_await reportProblemTask;
}

void WatchPageActions::dispose()
{
    m_disposed = true;
    m_messageTimer.cancel();
}

} // namespace tavik
