/*
 * Matches the played title and part against the outside danmaku service, adds the chosen episode's
 * comments to the session's buckets and publishes the outcome to the player UI. A run goes search,
 * series pick, episode fetch, episode pick, comment fetch, chunked insertion; a manual attach
 * joins at the comment fetch with the viewer's choice. The steps are coroutines that share one
 * generation counter: each takes a ticket at its start and tests it after its waits. Actions that
 * replace the comments first raise the generation, then purge the buckets and restart the
 * timeline, and only then start new work. The dialog gets its data and its actions as a seed,
 * whose callbacks check that the controller still exists.
 */
#include "danmaku/external/ExternalDanmakuController.h"
#include "playback/session/SessionContext.h"

#include "danmaku/match/EpisodeNumber.h"
#include "danmaku/match/ExternalMatchMessage.h"
#include "danmaku/match/ExternalPick.h"
#include "danmaku/match/FeatureMatch.h"
#include "danmaku/match/TitleText.h"
#include "error/AppError.h"
#include "playback/log/UrlRedaction.h"
#include "services/CatalogService.h"
#include "time/SchedulerDelay.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <algorithm>

namespace tavik {

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

// Lives as long as the controller; steps hold it weakly, so a step of a
// controller that is gone stops at its next check.
struct ExternalDanmakuController::Token {
    // Compared for equality with the number stored in a ticket: a ticket taken at 3 stops holding
    // as soon as this becomes 4.
    quint64 generation = 0;
};

// What keeps the result of a step wanted: the controller, the session with
// the view mounted, the open key and the generation the step started with.
class ExternalDanmakuController::Ticket {
public:
    Ticket(std::weak_ptr<SessionContext> context, std::weak_ptr<Token> token, QString openKey, quint64 generation)
        : m_context(std::move(context)), m_token(std::move(token)), m_openKey(std::move(openKey)),
          m_generation(generation)
    {
    }
    // Both weak pointers are locked before use, so this can be asked after the controller or the
    // session has gone. A session with no open key compares unequal to the stored one, so the
    // ticket lapses then too.
    bool holds() const
    {
        const std::shared_ptr<Token> token = m_token.lock();
        const std::shared_ptr<SessionContext> context = m_context.lock();
        return token && token->generation == m_generation && context && context->isPlayerActive()
            && context->openKey == m_openKey;
    }
    const QString &openKey() const { return m_openKey; }
    // Ignores generation and open key on purpose of its callers' logging: a lapsed ticket still
    // yields the session as long as that exists, and null afterwards.
    std::shared_ptr<SessionContext> session() const { return m_context.lock(); }

private:
    std::weak_ptr<SessionContext> m_context;
    std::weak_ptr<Token> m_token;
    QString m_openKey;
    quint64 m_generation;
};

// The catalogue is kept as a reference, so one passed in through the dependencies must outlive the
// controller. The token has its only strong owner here, which is what lets an expired weak copy
// stand for a destroyed controller.
ExternalDanmakuController::ExternalDanmakuController(std::shared_ptr<SessionContext> context, DanmakuFields &fields,
                                                     DanmakuBucketSink &buckets, Dependencies dependencies)
    : m_context(std::move(context)), m_fields(fields), m_buckets(buckets),
      m_catalog(dependencies.catalog ? *dependencies.catalog : CatalogService::instance()),
      m_openDialog(std::move(dependencies.openDialog)), m_token(std::make_shared<Token>())
{
}

ExternalDanmakuController::~ExternalDanmakuController() = default;

// The key comes from the caller and is not checked here; if it differs from the session's open
// key, the ticket fails its first check.
ExternalDanmakuController::Ticket ExternalDanmakuController::ticket(const QString &openKey) const
{
    return Ticket(m_context, m_token, openKey, m_token->generation);
}

// Must run before the new step takes its ticket, otherwise that ticket would lapse along with the
// old ones. Renewing the canceller concerns the search request; the later fetches carry no token
// and are stopped by their ticket checks.
void ExternalDanmakuController::supersede()
{
    ++m_token->generation;
    m_searches.renew();
}

void ExternalDanmakuController::publish(const ExternalDanmakuStatus &status)
{
    if (!m_context->ui)
        return;
    PlayerUiChange change;
    change.externalDanmakuBusy = status.busy;
    change.externalDanmakuLabel = status.label;
    change.externalDanmakuDetail = status.detail;
    m_context->ui->updatePlayerUiState(change);
}

// The switch is published apart from the status, so the many status changes during a match leave
// it out of their change set.
void ExternalDanmakuController::publishEnabled()
{
    if (!m_context->ui)
        return;
    PlayerUiChange change;
    change.externalDanmakuEnabled = m_enabled;
    m_context->ui->updatePlayerUiState(change);
}

// Replaces the whole binding each time: a call that passes only detail, busy and label resets the
// series, the episode, the count and the matched flag through the default arguments. The fields
// are written before the UI is told.
void ExternalDanmakuController::setExternalDanmakuStatus(const QString &detail, bool busy, const QString &label,
                                                         std::optional<ExternalAnime> anime,
                                                         std::optional<ExternalEpisode> episode, int count,
                                                         bool matched)
{
    m_fields.boundAnime = std::move(anime);
    m_fields.boundEpisode = std::move(episode);
    m_fields.boundCommentCount = count;
    m_fields.externalMatched = matched;
    publish({label, detail, busy});
}

void ExternalDanmakuController::setExternalDanmakuUnmatched(const QString &detail, const QString &label)
{
    setExternalDanmakuStatus(detail, false, label);
}

// Leaves the buckets alone; only the running match, the binding and the status are dealt with
// here.
void ExternalDanmakuController::resetExternalForSource(const std::optional<PlayRequest> &request)
{
    supersede();
    const ExternalDanmakuStatus status = externalStatusForSource(request.has_value(), m_enabled);
    setExternalDanmakuStatus(status.detail, status.busy, status.label);
}

QCoro::Task<void> ExternalDanmakuController::autoMatchExternalDanmaku(QString openKey,
                                                                      std::optional<PlayRequest> request)
{
    const SessionHold keep(m_context);
    // Returns without touching the status, so what the source reset published stays in place.
    if (!request || !m_enabled)
        co_return;
    auto runAutoMatchTask = runAutoMatch(std::move(*request), ticket(openKey));
    co_await runAutoMatchTask;
}

QCoro::Task<void> ExternalDanmakuController::runAutoMatch(PlayRequest request, Ticket current)
{
    const SessionHold keep(m_context);
    // Follows the stage being run, so that the catch block can name it in the log.
    QString step = QStringLiteral("searchExternalAnime");
    try {
        auto searchExternalAnimeTask = m_catalog.searchExternalAnime(request.title, m_searches.token());
        const QList<ExternalAnime> found = co_await searchExternalAnimeTask;
        // The ticket is a parameter kept in the coroutine's frame, so it can be tested before any
        // member is touched, even if the controller was destroyed during the wait.
        if (!current.holds())
            co_return;
        if (found.isEmpty()) {
            const ExternalDanmakuStatus status = externalStatusNothingFound();
            setExternalDanmakuUnmatched(status.detail, status.label);
            co_return;
        }
        const ExternalAnime anime = pickExternalAnime(found, request.title);
        step = QStringLiteral("fetchExternalEpisodes");
        auto fetchExternalEpisodesTask = m_catalog.fetchExternalEpisodes(anime);
        const QList<ExternalEpisode> episodes = co_await fetchExternalEpisodesTask;
        if (!current.holds())
            co_return;
        // Needs the episode list as well as the series, which is why a doubtful series is rejected
        // only after the second fetch.
        if (isWeakFeatureMatch(anime, episodes, request)) {
            const ExternalDanmakuStatus status = externalStatusWeakMatchSkipped();
            setExternalDanmakuUnmatched(status.detail, status.label);
            appendLog(QStringLiteral("DANMAKU_EXTERNAL_SKIP_FEATURE anime=%1 title=%2 part=%3")
                          .arg(QString::number(anime.id), anime.title, request.part));
            co_return;
        }
        const std::optional<ExternalEpisode> episode = pickExternalEpisode(episodes, request.part);
        if (!episode) {
            const ExternalDanmakuStatus status = externalStatusNoEpisode(anime.title, request.part);
            setExternalDanmakuUnmatched(status.detail, status.label);
            co_return;
        }
        step = QStringLiteral("fetchExternalComments");
        auto fetchExternalCommentsTask = m_catalog.fetchExternalComments(*episode);
        DanmakuCommentList comments = co_await fetchExternalCommentsTask;
        if (!current.holds())
            co_return;
        // Read before the list is moved into the insertion below. It counts the comments fetched,
        // so those the buckets skip as already seen are still included.
        const int count = int(comments.size());
        step = QStringLiteral("insertDanmakuInChunks");
        auto insertInChunksTask = insertInChunks(std::move(comments), current);
        co_await insertInChunksTask;
        // The insertion also returns normally when it stops early, so only this check tells a
        // finished run from an abandoned one.
        if (!current.holds())
            co_return;
        const ExternalDanmakuStatus status = externalStatusAttached(anime, *episode, count);
        // The final true records that the match was automatic; the manual attach passes false in
        // the same place.
        setExternalDanmakuStatus(status.detail, status.busy, status.label, anime, *episode, count, true);
        if (m_context->ui)
            m_context->ui->showPlayerToast(externalMatchMessage(anime, *episode, count, request));
        appendLog(QStringLiteral("DANMAKU_EXTERNAL anime=%1 episode=%2 count=%3")
                      .arg(QString::number(anime.id), QString::number(episode->id), QString::number(count)));
    } catch (...) {
        // A run that has been superseded drops its failure without a status or a log line, so it
        // can't overwrite what its successor published.
        if (!current.holds())
            co_return;
        const QString error = redactedErrorText(std::current_exception());
        const ExternalDanmakuStatus status = externalStatusFailed(error);
        setExternalDanmakuUnmatched(status.detail, status.label);
        appendLog(QStringLiteral("DANMAKU_EXTERNAL_ERROR ") + error);
        appendLog(QStringLiteral("DANMAKU_EXTERNAL_STACK autoMatchExternalDanmaku > ") + step);
    }
}

QCoro::Task<void> ExternalDanmakuController::insertDanmakuInChunks(DanmakuCommentList comments, QString openKey)
{
    const SessionHold keep(m_context);
    auto insertInChunksTask = insertInChunks(std::move(comments), ticket(openKey));
    co_await insertInChunksTask;
}

QCoro::Task<void> ExternalDanmakuController::insertInChunks(DanmakuCommentList comments, Ticket current)
{
    const SessionHold keep(m_context);
    // The span views the by-value parameter, which lives in the coroutine's frame and so outlasts
    // the waits between chunks.
    const std::span<const DanmakuComment> all(comments);
    // With 2500 comments the chunks start at 0, 1000 and 2000 and hold 1000, 1000 and 500. An
    // empty list never enters the loop.
    for (std::size_t i = 0; i < all.size(); i += kChunkSize) {
        // Chunks added before the ticket lapsed stay in the buckets; taking them out is left to a
        // purge.
        if (!current.holds())
            co_return;
        m_buckets.addDanmakuToBuckets(all.subspan(i, std::min<std::size_t>(kChunkSize, all.size() - i)));
        // Waits only when more is to come: exactly 1000 comments make one chunk and no wait, 2500
        // make two waits.
        if (i + kChunkSize < all.size()) {
            auto delayForTask = delayFor(std::chrono::milliseconds(0));
            co_await delayForTask;
        }
    }
}

// Unlike the automatic match, a failure here is rethrown after it has been published and logged,
// because the caller awaits the count or the error.
QCoro::Task<int> ExternalDanmakuController::attachExternalDanmaku(ExternalAnime anime, ExternalEpisode episode)
{
    const SessionHold keep(m_context);
    const std::optional<PlayRequest> request = m_context->request();
    // Refused before anything changes, so the current binding, status and comments survive the
    // failure.
    if (!request || !m_context->openKey)
        throw AppError(QStringLiteral(u"当前没有可匹配的播放信息"));
    appendLog(QStringLiteral("DANMAKU_EXTERNAL_MANUAL anime=%1 episode=%2 part=%3")
                  .arg(QString::number(anime.id), QString::number(episode.id), request->part));
    // Comes before the purge, so that an insertion still waiting between chunks finds its ticket
    // lapsed and can't put old comments back afterwards.
    supersede();
    m_enabled = true;
    const ExternalDanmakuStatus attaching = externalStatusAttaching();
    setExternalDanmakuStatus(attaching.detail, attaching.busy, attaching.label);
    publishEnabled();
    purgeExternalDanmaku();
    m_buckets.resetDanmakuTimeline();

    // Taken after the generation was raised; a ticket from before would never hold.
    const Ticket current = ticket(*m_context->openKey);
    const QString switched = QStringLiteral(u"当前播放已切换，请重新打开外部弹幕设置");
    QString step = QStringLiteral("fetchExternalComments");
    try {
        auto fetchExternalCommentsTask = m_catalog.fetchExternalComments(episode);
        DanmakuCommentList comments = co_await fetchExternalCommentsTask;
        // Thrown into the catch block below, where the lapsed ticket keeps the status untouched
        // while the caller still receives this message.
        if (!current.holds())
            throw AppError(switched);
        const int count = int(comments.size());
        step = QStringLiteral("insertDanmakuInChunks");
        auto insertInChunksTask = insertInChunks(std::move(comments), current);
        co_await insertInChunksTask;
        if (!current.holds())
            throw AppError(switched);
        const ExternalDanmakuStatus status = externalStatusAttached(anime, episode, count);
        setExternalDanmakuStatus(status.detail, status.busy, status.label, anime, episode, count, false);
        if (m_context->ui)
            m_context->ui->showPlayerToast(count == 0 ? QStringLiteral(u"已匹配当前分集，但该分集暂无外部弹幕")
                                                      : QStringLiteral(u"已接入外部弹幕（%1 条）").arg(count));
        appendLog(QStringLiteral("DANMAKU_EXTERNAL_MANUAL_OK anime=%1 episode=%2 count=%3")
                      .arg(QString::number(anime.id), QString::number(episode.id), QString::number(count)));
        co_return count;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const QString error = redactedErrorText(failure);
        if (current.holds()) {
            const ExternalDanmakuStatus status = externalStatusFailed(error);
            setExternalDanmakuUnmatched(status.detail, status.label);
        }
        // Written while the session lasts, even when this controller is gone.
        if (const std::shared_ptr<SessionContext> context = current.session()) {
            context->appendPlayerLog(QStringLiteral("DANMAKU_EXTERNAL_MANUAL_ERROR ") + error);
            context->appendPlayerLog(QStringLiteral("DANMAKU_EXTERNAL_MANUAL_STACK attachExternalDanmaku > ") + step);
        }
        std::rethrow_exception(failure);
    }
}

// The cleared switch outlasts this source: later automatic matches return at once until a reload
// or a manual attach sets it again.
void ExternalDanmakuController::disableExternalDanmaku()
{
    appendLog(QStringLiteral("DANMAKU_EXTERNAL_DISABLE"));
    supersede();
    m_enabled = false;
    const ExternalDanmakuStatus off = externalStatusOff();
    setExternalDanmakuStatus(off.detail, off.busy, off.label);
    publishEnabled();
    purgeExternalDanmaku();
    m_buckets.resetDanmakuTimeline();
}

// Also serves to switch the comments back on, since it sets the flag whatever it was before.
// Without a request or an open key it only writes a log line.
void ExternalDanmakuController::reloadExternalDanmaku()
{
    const std::optional<PlayRequest> request = m_context->request();
    if (!request || !m_context->openKey) {
        appendLog(QStringLiteral("DANMAKU_EXTERNAL_RELOAD_SKIPPED request=%1 openingKey=%2")
                      .arg(flag(request.has_value()), flag(m_context->openKey.has_value())));
        return;
    }
    appendLog(QStringLiteral("DANMAKU_EXTERNAL_RELOAD id=%1 play=%2 part=%3")
                  .arg(request->videoId, request->line, request->part));
    supersede();
    m_enabled = true;
    const ExternalDanmakuStatus matching = externalStatusMatching();
    setExternalDanmakuStatus(matching.detail, matching.busy, matching.label);
    publishEnabled();
    purgeExternalDanmaku();
    m_buckets.resetDanmakuTimeline();
    // Not awaited: the match reports through the status, the toast and the log. It takes its
    // ticket from the generation raised above.
    startIgnoringFailure(autoMatchExternalDanmaku(*m_context->openKey, request));
}

// The number removed is dropped, and restarting the timeline is left to the caller.
void ExternalDanmakuController::purgeExternalDanmaku() { m_buckets.purgeExternalDanmaku(); }

ExternalDanmakuDialogSeed ExternalDanmakuController::dialogSeed()
{
    const std::optional<PlayRequest> &request = m_context->request();
    ExternalDanmakuDialogSeed seed;
    // A request without a title of its own searches for the bound series.
    seed.initialQuery = cleanSearchQuery(request ? request->title : QString());
    if (seed.initialQuery.isEmpty() && m_fields.boundAnime)
        seed.initialQuery = cleanSearchQuery(m_fields.boundAnime->title);
    seed.partLabel = request ? request->part : QString();
    // A part label that gives no number becomes 0, the seed's value for none.
    seed.episodeNumber = episodeNumberOf(seed.partLabel).value_or(0);
    seed.boundAnime = m_fields.boundAnime;
    seed.boundEpisode = m_fields.boundEpisode;
    seed.boundCommentCount = m_fields.boundCommentCount;
    seed.matched = m_fields.externalMatched;
    // Stands for the controller's lifetime beside the raw pointer below; holding it weakly keeps
    // the dialog from prolonging that lifetime.
    const std::weak_ptr<Token> alive = m_token;
    ExternalDanmakuController *self = this;
    // The dialog binds the episode it was opened for, never the one that
    // happens to play when the viewer picks.
    const std::optional<QString> openedFor = playRequestKey(request);
    seed.attach = [alive, self, openedFor](ExternalAnime anime, ExternalEpisode episode) -> QCoro::Task<int> {
        // The expiry test must come first, since the second half reads through the raw pointer.
        // This lambda is no coroutine itself, so the error leaves the call directly instead of
        // arriving through the returned task.
        if (alive.expired() || playRequestKey(self->m_context->request()) != openedFor)
            throw AppError(QStringLiteral(u"当前播放已切换，请重新打开外部弹幕设置"));
        return self->attachExternalDanmaku(std::move(anime), std::move(episode));
    };
    seed.switchOff = [alive, self] {
        if (!alive.expired())
            self->disableExternalDanmaku();
    };
    return seed;
}

void ExternalDanmakuController::openExternalDanmakuDialog()
{
    appendLog(QStringLiteral("DANMAKU_EXTERNAL_SETTINGS_OPEN request=%1 enabled=%2")
                  .arg(flag(m_context->request().has_value()), flag(m_enabled)));
    // An opener given at construction wins over the registered one. The registered one is looked
    // up at each opening, so a later registration takes effect; if both are empty, only the log
    // line remains.
    const ExternalDanmakuDialogOpener &open = m_openDialog ? m_openDialog : registeredExternalDanmakuDialogOpener();
    if (open)
        open(dialogSeed());
}

namespace {

// A function-local static is built on first use, so registering an opener doesn't depend on the
// order in which globals are initialised.
ExternalDanmakuDialogOpener &dialogOpener()
{
    static ExternalDanmakuDialogOpener opener;
    return opener;
}

} // namespace

void setExternalDanmakuDialogOpener(ExternalDanmakuDialogOpener opener) { dialogOpener() = std::move(opener); }

const ExternalDanmakuDialogOpener &registeredExternalDanmakuDialogOpener() { return dialogOpener(); }

} // namespace tavik
