#pragma once

#include "FeedbackDialogState.h"
#include "services/SessionValue.h"
#include "time/OneShotTimer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

namespace tavik {

class WatchPageController;

// The service calls of the page's favourite and feedback actions; an empty
// one is the facade's.
struct WatchPageCalls {
    std::function<QCoro::Task<>(bool add, QString videoId)> setFavorite;
    // The refreshed session, which also becomes the process's current one.
    std::function<QCoro::Task<SessionPtr>()> refreshSession;
    std::function<QCoro::Task<>(QString text, QString videoId, QString part, QString line, QString userId)>
        reportProblem;
};

// Shows the feedback dialog for `state`; the dialog owns the state from then
// on and disposes it when it goes. One set here stands in for the page's own
// dialog (an empty one brings that back).
using FeedbackDialogOpener = std::function<void(FeedbackDialogState *state)>;
void setFeedbackDialogOpener(FeedbackDialogOpener opener);

// The watch page's "收藏" and "反馈": the favourite toggle with its message
// bar, and the feedback dialog with the report it sends. Main thread only.
class WatchPageActions final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the watch page.")
    // The message bar's text; empty while it is hidden.
    Q_PROPERTY(QString favoriteMessage READ favoriteMessage NOTIFY favoriteMessageChanged FINAL)
public:
    static constexpr std::chrono::milliseconds kMessageDuration{2000};
    static constexpr auto kSignInFirst = u"请先登录";

    explicit WatchPageActions(WatchPageController *controller, WatchPageCalls calls = {},
                              QObject *parent = nullptr);

    QString favoriteMessage() const { return m_favoriteMessage; }

    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void openFeedbackDialog();
    // The dialog's send: the refreshed session must be signed in; the report
    // names the episode playing now, not the one the dialog opened on.
    QCoro::Task<> sendFeedback(QString text);
    // The page has closed: results still to come change nothing.
    void dispose();

signals:
    void favoriteMessageChanged();

private:
    QCoro::Task<> runToggleFavorite();
    void showFavoriteMessage(const QString &text);
    bool isOpen() const;

    QPointer<WatchPageController> m_controller;
    WatchPageCalls m_calls;
    QString m_favoriteMessage;
    OneShotTimer m_messageTimer;
    bool m_disposed = false;
};

} // namespace tavik
