#pragma once

#include "SidePanelVideoModel.h"
#include "models/CommentModels.h"
#include "services/LoginDialogHook.h"
#include "services/SessionValue.h"

#include <QCoro/QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tavik {

// The discussion tab's service calls; an empty one is the facade's.
struct CommentsCalls {
    std::function<QCoro::Task<CommentPage>(QString videoId)> fetchComments;
    // `replyToId` empty: a comment of its own.
    std::function<QCoro::Task<>(QString text, QString videoId, QString replyToId)> postComment;
    std::function<QCoro::Task<SessionPtr>()> refreshSession;
    std::function<void(QObject *context, SessionCallback onSession)> showLogin;
};

// What the discussion tab shows: the list's load and the composer.
struct CommentsPanelRecord {
    bool loading = true;
    std::optional<QString> loadError; // the help text of a failed load
    QList<Comment> comments;
    SessionPtr session;
    std::optional<Comment> replyTarget;
    bool expanded = false;
    bool posting = false;
    QString message;

    bool operator==(const CommentsPanelRecord &) const = default;
};

// The "讨论" tab's state: the first page of the title's comments, the
// viewer as this panel knows them (its own refresh at set-up and the logins
// it opened), and the composer with its reply target. Every list load is
// numbered; only the newest one's result is shown. Main thread only.
class CommentsPanelState : public tavik::SidePanelVideoModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString loadErrorHelp READ loadErrorHelp NOTIFY stateChanged FINAL)
    Q_PROPERTY(QVariantList comments READ commentList NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString hint READ hint NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool expanded READ expanded NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool posting READ posting NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged FINAL)
public:
    static constexpr int kMaxLength = 200;

    explicit CommentsPanelState(QObject *parent = nullptr);
    CommentsPanelState(QString videoId, CommentsCalls calls, QObject *parent = nullptr);
    ~CommentsPanelState() override;

    // The calls of panels made from QML from now on (tests).
    static void setDefaultCalls(CommentsCalls calls);

    const CommentsPanelRecord &record() const { return m_state; }
    QString text() const { return m_text; }
    // A change of text clears a shown message.
    void setText(const QString &text);
    bool loading() const { return m_state.loading; }
    bool loadFailed() const { return m_state.loadError.has_value(); }
    QString loadErrorHelp() const { return m_state.loadError.value_or(QString()); }
    QVariantList commentList() const;
    bool signedIn() const { return m_state.session && m_state.session->loggedIn; }
    QString avatarLetter() const;
    QString avatarUrl() const;
    QString hint() const;
    bool expanded() const { return m_state.expanded; }
    bool posting() const { return m_state.posting; }
    QString message() const { return m_state.message; }

    Q_INVOKABLE void loadComments();
    // The composer got focus or a tap.
    Q_INVOKABLE void expand();
    Q_INVOKABLE void replyToComment(int index);
    Q_INVOKABLE void cancelComposer();
    Q_INVOKABLE void publishComment();
    // The avatar's "登录".
    Q_INVOKABLE void login();

signals:
    void textChanged();
    void stateChanged();
    // The input should take focus, or give it up.
    void focusRequested();
    void blurRequested();

protected:
    // Set-up: the first load and the session refresh.
    void started() override;
    // Another title: the list loads again, the reply target and the text go.
    void videoChanged() override;

private:
    QCoro::Task<> runLoad(int load, QString videoId);
    QCoro::Task<> runRefreshSession();
    QCoro::Task<> runPost(QString text, QString videoId, QString replyToId);
    void openLogin();
    void publish(CommentsPanelRecord next);
    CommentsPanelRecord copy() const { return m_state; }

    CommentsCalls m_calls;
    QString m_text;
    CommentsPanelRecord m_state;
    int m_loadNumber = 0;
};

} // namespace tavik
