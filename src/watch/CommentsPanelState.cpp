/*
 * Runs a title's comment list and composer on four replaceable service calls. After construction
 * the shown record changes only through publish(): a method edits a copy and hands it over, and
 * stateChanged follows only a real difference. The text is kept apart, with its own signal. Loads,
 * the session refresh and posts are coroutines that may outlast the panel or the title they began
 * with, so they check for that before they touch the state. A successful post empties the composer
 * and loads the list again.
 */
#include "CommentsPanelState.h"

#include "models/ErrorText.h"
#include "services/AuthService.h"
#include "services/CatalogService.h"
#include "services/Membership.h"

#include <QDebug>
#include <QPointer>

namespace tavik {

namespace {

CommentsCalls &defaultCalls()
{
    static CommentsCalls calls;
    return calls;
}

// Fills only the empty members, so one call can be replaced and the others kept. The services are
// looked up when a call is made, not here.
CommentsCalls completed(CommentsCalls calls)
{
    if (!calls.fetchComments)
        calls.fetchComments = [](QString id) { return CatalogService::instance().fetchComments(std::move(id)); };
    if (!calls.postComment)
        calls.postComment = [](QString text, QString id, QString replyTo) {
            return CatalogService::instance().postComment(std::move(text), std::move(id), std::move(replyTo));
        };
    if (!calls.refreshSession)
        calls.refreshSession = [] { return AuthService::instance().refreshUserInfo(); };
    if (!calls.showLogin)
        calls.showLogin = [](QObject *context, SessionCallback onSession) {
            showLoginDialog(context, std::move(onSession));
        };
    return calls;
}

} // namespace

// Panels copy the calls when they are built, so those already made keep theirs.
void CommentsPanelState::setDefaultCalls(CommentsCalls calls) { defaultCalls() = std::move(calls); }

CommentsPanelState::CommentsPanelState(QObject *parent) : CommentsPanelState(QString(), defaultCalls(), parent) {}

CommentsPanelState::CommentsPanelState(QString videoId, CommentsCalls calls, QObject *parent)
    : SidePanelVideoModel(std::move(videoId), parent), m_calls(completed(std::move(calls)))
{
    m_state.session = emptySession();
}

CommentsPanelState::~CommentsPanelState() = default;

void CommentsPanelState::started()
{
    loadComments();
    runRefreshSession();
}

void CommentsPanelState::publish(CommentsPanelRecord next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit stateChanged();
}

void CommentsPanelState::videoChanged()
{
    // `posting` is left alone: a post still under way for the old title clears it in runPost().
    CommentsPanelRecord next = copy();
    next.replyTarget.reset();
    publish(std::move(next));
    setText(QString());
    loadComments();
}

void CommentsPanelState::setText(const QString &text)
{
    // The limit counts UTF-16 units, so the cut can split a surrogate pair. With 199 letters and
    // an emoji (201 units), the first 200 end in half the emoji; that half goes too, leaving 199.
    QString next = text.left(kMaxLength);
    if (next.size() == kMaxLength && next.back().isHighSurrogate())
        next.chop(1);
    if (next == m_text)
        return;
    m_text = next;
    emit textChanged();
    if (!m_state.message.isEmpty()) {
        CommentsPanelRecord cleared = copy();
        cleared.message.clear();
        publish(std::move(cleared));
    }
}

QVariantList CommentsPanelState::commentList() const
{
    QVariantList list;
    list.reserve(m_state.comments.size());
    for (const Comment &c : m_state.comments)
        list.append(QVariant::fromValue(c));
    return list;
}

QString CommentsPanelState::avatarLetter() const
{
    return avatarInitial(sessionDisplayName(m_state.session ? *m_state.session : emptyUserSession()));
}

QString CommentsPanelState::avatarUrl() const
{
    // signedIn() is also the null check for the session.
    return signedIn() ? m_state.session->avatar.trimmed() : QString();
}

QString CommentsPanelState::hint() const
{
    if (!signedIn())
        return QStringLiteral("登录后可发布～");
    if (m_state.replyTarget)
        return QStringLiteral("回复@") + m_state.replyTarget->shownUserName();
    return QStringLiteral("分享我的看法...");
}

void CommentsPanelState::loadComments()
{
    const int load = ++m_loadNumber;
    CommentsPanelRecord next = copy();
    next.loading = true;
    next.loadError.reset();
    next.comments.clear();
    publish(std::move(next));
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    runLoad(load, videoId());
}

QCoro::Task<> CommentsPanelState::runLoad(int load, QString videoId)
{
    QPointer<CommentsPanelState> self(this);
    std::optional<CommentPage> page;
    std::optional<QString> help;
    // Inside the try, so a call that throws before it returns a task is handled like a failed
    // await.
    try {
        auto fetchCommentsTask = m_calls.fetchComments(std::move(videoId));
        page = co_await fetchCommentsTask;
    } catch (...) {
        help = buildErrorHelpText(std::current_exception());
    }
    // A panel that has gone, or a newer load (another title, a retry, a post).
    if (!self || load != m_loadNumber)
        co_return;
    CommentsPanelRecord next = copy();
    next.loading = false;
    next.loadError = help;
    next.comments = page ? page->comments : QList<Comment>();
    publish(std::move(next));
}

QCoro::Task<> CommentsPanelState::runRefreshSession()
{
    QPointer<CommentsPanelState> self(this);
    try {
        auto refreshSessionTask = m_calls.refreshSession();
        SessionPtr session = co_await refreshSessionTask;
        if (!self || !session)
            co_return;
        // Copied after the await; a copy from before it would undo what was published meanwhile,
        // such as a finished list load.
        CommentsPanelRecord next = copy();
        next.session = std::move(session);
        publish(std::move(next));
    } catch (...) {
        qDebug().noquote() << QStringLiteral("discuss auth load failed: ") + describeError(std::current_exception());
    }
}

void CommentsPanelState::openLogin()
{
    QPointer<CommentsPanelState> self(this);
    // The login may end after the panel has gone, hence the guarded pointer. A null session leaves
    // the current one in place.
    m_calls.showLogin(this, [self](SessionPtr session) {
        if (!self || !session)
            return;
        CommentsPanelRecord next = self->copy();
        next.session = std::move(session);
        self->publish(std::move(next));
    });
}

void CommentsPanelState::login() { openLogin(); }

void CommentsPanelState::expand()
{
    if (m_state.expanded)
        return;
    CommentsPanelRecord next = copy();
    next.expanded = true;
    publish(std::move(next));
}

void CommentsPanelState::replyToComment(int index)
{
    if (!signedIn()) {
        openLogin();
        return;
    }
    // The index comes from the view and may be out of date once a reload has emptied the list.
    if (index < 0 || index >= m_state.comments.size())
        return;
    CommentsPanelRecord next = copy();
    // The target is a copy, so it survives a reload of the list.
    next.replyTarget = m_state.comments.at(index);
    next.expanded = true;
    next.message.clear();
    publish(std::move(next));
    emit focusRequested();
}

void CommentsPanelState::cancelComposer()
{
    setText(QString());
    CommentsPanelRecord next = copy();
    next.replyTarget.reset();
    next.expanded = false;
    next.message.clear();
    publish(std::move(next));
    emit blurRequested();
}

void CommentsPanelState::publishComment()
{
    const QString text = m_text.trimmed();
    // One post at a time: further presses are ignored until runPost() clears `posting`.
    if (m_state.posting)
        return;
    if (!signedIn()) {
        openLogin();
        return;
    }
    if (text.isEmpty()) {
        CommentsPanelRecord next = copy();
        next.message = QStringLiteral("请输入评论");
        publish(std::move(next));
        return;
    }
    CommentsPanelRecord next = copy();
    next.posting = true;
    next.message.clear();
    publish(std::move(next));
    runPost(text, videoId(), m_state.replyTarget ? m_state.replyTarget->id : QString());
}

QCoro::Task<> CommentsPanelState::runPost(QString text, QString videoId, QString replyToId)
{
    QPointer<CommentsPanelState> self(this);
    // Kept because `videoId` is moved into the call below and can't be compared afterwards.
    const QString postedFor = videoId;
    std::optional<QString> failure;
    try {
        auto postCommentTask = m_calls.postComment(std::move(text), std::move(videoId), std::move(replyToId));
        co_await postCommentTask;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!self)
        co_return;
    // Another title meanwhile: its composer and list are not this post's.
    if (postedFor != this->videoId()) {
        CommentsPanelRecord next = copy();
        // Still cleared for the new title, or publishComment() would keep returning early.
        next.posting = false;
        publish(std::move(next));
        co_return;
    }
    if (failure) {
        CommentsPanelRecord next = copy();
        // The text and the reply target stay after a failure, so the viewer can send again.
        next.message = *failure;
        next.posting = false;
        publish(std::move(next));
        co_return;
    }
    setText(QString());
    // The input gives its focus up while it is still disabled: re-enabled
    // with its focus kept, it would take the keyboard back and expand again.
    emit blurRequested();
    CommentsPanelRecord next = copy();
    next.replyTarget.reset();
    next.expanded = false;
    next.posting = false;
    publish(std::move(next));
    // The new comment is not added locally; it shows up if the fetched list holds it.
    loadComments();
}

} // namespace tavik
