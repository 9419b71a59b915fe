/*
 * Drives a dialog that searches for a series, loads the episodes of the one picked and attaches an
 * episode's comments to what is playing. Search, episode load and attach are coroutines that
 * return at once while busy(), and each replaces the message left by the one before. After a wait
 * they touch members only if the object still exists and the dialog is still shown. The opener at
 * the end creates the state, ties its life to the dialog's item, connects both closing directions
 * and then calls setUp(), which may start the first search.
 */
#include "danmaku/ExternalDanmakuDialogState.h"
#include "models/ServiceText.h"

#include "danmaku/match/EpisodeNumber.h"
#include "danmaku/match/TitleText.h"
#include "error/AppError.h"
#include "models/ErrorText.h"
#include "playback/session/SessionContext.h"
#include "services/CatalogService.h"
#include "views/RootNavigator.h"

#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

namespace tavik {

namespace {

// One shape serves both lists: result rows leave the badge empty, episode rows leave the subtitle
// empty.
QVariantMap row(const QString &title, const QString &subtitle, const QString &badge, bool selected)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("badge"), badge},
            {QStringLiteral("selected"), selected}};
}

// Drops blank parts together with their separator, so "TV" and "" joined by " · " give just "TV".
// Trimming is used only for the test; a kept part goes in with its own spaces.
QString joinNonBlank(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            kept << part;
    }
    return kept.join(separator);
}

} // namespace

// Fills only the functions left empty, in a copy, so a caller can supply one and leave the other
// to the catalog service. The service instance is looked up when a request is made, not here.
ExternalDanmakuDialogServices ExternalDanmakuDialogServices::withDefaults() const
{
    ExternalDanmakuDialogServices s = *this;
    if (!s.searchExternalAnime)
        s.searchExternalAnime = [](QString keyword) { return CatalogService::instance().searchExternalAnime(keyword); };
    if (!s.fetchExternalEpisodes) {
        s.fetchExternalEpisodes = [](ExternalAnime anime) {
            return CatalogService::instance().fetchExternalEpisodes(anime);
        };
    }
    return s;
}

ExternalDanmakuDialogState::ExternalDanmakuDialogState(ExternalDanmakuDialogSeed seed,
                                                       ExternalDanmakuDialogServices services, QObject *parent)
    : QObject(parent), m_seed(std::move(seed)), m_services(services.withDefaults())
{
}

ExternalDanmakuDialogState::~ExternalDanmakuDialogState() = default;

// Kept apart from the constructor so that the opener can connect its signals first. A blank
// initial query starts no search, and the dialog then opens without a message.
void ExternalDanmakuDialogState::setUp()
{
    m_query = m_seed.initialQuery;
    m_boundAnime = m_seed.boundAnime;
    m_boundEpisode = m_seed.boundEpisode;
    m_count = m_seed.boundCommentCount;
    m_matched = m_seed.matched;
    emit queryChanged();
    emit bindingChanged();
    if (!m_query.trimmed().isEmpty())
        startIgnoringFailure(runInitialDialogSearch());
}

void ExternalDanmakuDialogState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
}

// Loading and attaching share one change signal, since both feed the busy state.
void ExternalDanmakuDialogState::setLoading(bool on)
{
    if (on == m_loading)
        return;
    m_loading = on;
    emit busyChanged();
}

void ExternalDanmakuDialogState::setAttaching(bool on)
{
    if (on == m_attaching)
        return;
    m_attaching = on;
    emit busyChanged();
}

void ExternalDanmakuDialogState::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

// Searches, then opens the bound series if it is among the results, otherwise the first one: with
// ids 5, 8 and 9 and a bound id of 8 it loads 8, with a bound id of 7 it loads 5. The search
// handles its own errors, so a failure shows up here as an empty result list. It has also turned
// loading off by then, which lets the episode load get past its busy check.
QCoro::Task<void> ExternalDanmakuDialogState::runInitialDialogSearch()
{
    const QPointer<ExternalDanmakuDialogState> self(this);
    auto searchExternalAnimeInDialogTask = searchExternalAnimeInDialog();
    co_await searchExternalAnimeInDialogTask;
    if (!self || !m_shown || m_results.isEmpty())
        co_return;
    ExternalAnime pick = m_results.front();
    for (const ExternalAnime &anime : m_results) {
        if (m_boundAnime && anime.id == m_boundAnime->id) {
            pick = anime;
            break;
        }
    }
    auto loadEpisodesInDialogTask = loadEpisodesInDialog(pick);
    co_await loadEpisodesInDialogTask;
}

// The empty check uses the cleaned query, and the cleaned text is written back so the field shows
// what was searched for.
QCoro::Task<void> ExternalDanmakuDialogState::searchExternalAnimeInDialog()
{
    const QString query = cleanSearchQuery(m_query);
    if (query.isEmpty()) {
        setMessage(QStringLiteral(u"请输入番剧名"));
        co_return;
    }
    if (busy())
        co_return;
    setQuery(query);
    setLoading(true);
    setMessage(QString());
    // The selection goes with the old lists: without it attachFromDialog() refuses to run until a
    // series of the new results is picked.
    m_results.clear();
    m_episodes.clear();
    m_selected.reset();
    emit listsChanged();

    // The state can be destroyed while the coroutine is suspended, and the pointer then turns
    // null. It must be tested before m_shown, because reading a member needs a living object;
    // m_shown covers a dialog that has closed but not yet been deleted.
    const QPointer<ExternalDanmakuDialogState> self(this);
    try {
        auto searchExternalAnimeTask = m_services.searchExternalAnime(query);
        const QList<ExternalAnime> found = co_await searchExternalAnimeTask;
        if (!self || !m_shown)
            co_return;
        m_results = found.mid(0, kMaxResults);
        setMessage(m_results.isEmpty() ? QStringLiteral(u"未找到匹配结果") : QString());
    } catch (...) {
        // A failure can arrive after closing just as a reply can, so the same test guards this
        // path.
        if (!self || !m_shown)
            co_return;
        m_results.clear();
        setMessage(describeError(std::current_exception()));
    }
    // Loading off first: the empty pane's hint depends on it.
    setLoading(false);
    emit listsChanged();
}

// The series is taken by value: the coroutine keeps its own copy, whatever happens to the result
// list during the wait.
QCoro::Task<void> ExternalDanmakuDialogState::loadEpisodesInDialog(ExternalAnime anime)
{
    if (busy())
        co_return;
    setLoading(true);
    setMessage(QString());
    // Selected before the request, so the row is marked and the episode heading names the series
    // while its list is still loading. On failure no second list signal is needed, as nothing in
    // the lists has changed since this one.
    m_selected = anime;
    m_episodes.clear();
    emit listsChanged();

    const QPointer<ExternalDanmakuDialogState> self(this);
    try {
        auto fetchExternalEpisodesTask = m_services.fetchExternalEpisodes(anime);
        const QList<ExternalEpisode> episodes = co_await fetchExternalEpisodesTask;
        if (!self || !m_shown)
            co_return;
        m_episodes = episodes;
        setMessage(episodes.isEmpty() ? QStringLiteral(u"该番剧暂无可用分集") : QString());
        emit listsChanged();
    } catch (...) {
        if (!self || !m_shown)
            co_return;
        // The series stays selected, so the viewer sees what failed.
        setMessage(describeError(std::current_exception()));
    }
    setLoading(false);
}

// Attaches the episode to the playing item through the seed's callback. The binding fields change
// only after it succeeds, so a failed attempt leaves the earlier binding on display.
QCoro::Task<void> ExternalDanmakuDialogState::attachFromDialog(ExternalEpisode episode)
{
    if (!m_selected || busy())
        co_return;
    setAttaching(true);
    setMessage(QString());

    const QPointer<ExternalDanmakuDialogState> self(this);
    // A copy that outlives the wait, so the binding recorded below is the series that was passed
    // to the callback.
    const ExternalAnime anime = *m_selected;
    try {
        // Thrown inside the try so that a missing callback ends like a failed attach: attaching is
        // turned off and the text is shown.
        if (!m_seed.attach)
            throw AppError(QStringLiteral(u"当前没有可匹配的播放信息"));
        auto attachTask = m_seed.attach(anime, episode);
        const int count = co_await attachTask;
        if (!self || !m_shown)
            co_return;
        m_boundAnime = anime;
        m_boundEpisode = episode;
        m_count = count;
        // The viewer chose this one, so the heading no longer says it was matched automatically.
        m_matched = false;
        emit bindingChanged();
        // Episode rows take their selected mark from the bound episode, so they must be read again
        // too.
        emit listsChanged();
        // Attaching stays on until the dialog is gone.
        close();
    } catch (...) {
        if (!self || !m_shown)
            co_return;
        setAttaching(false);
        setMessage(describeError(std::current_exception()));
    }
}

void ExternalDanmakuDialogState::search() { startIgnoringFailure(searchExternalAnimeInDialog()); }

// An index outside the current list is ignored: with three results, 0 to 2 are accepted and -1 or
// 3 does nothing.
void ExternalDanmakuDialogState::selectResult(int index)
{
    if (index >= 0 && index < m_results.size())
        startIgnoringFailure(loadEpisodesInDialog(m_results.at(index)));
}

void ExternalDanmakuDialogState::attachEpisode(int index)
{
    if (index >= 0 && index < m_episodes.size())
        startIgnoringFailure(attachFromDialog(m_episodes.at(index)));
}

// The seed's callback runs before close(), so it comes ahead of the seed's closed callback.
void ExternalDanmakuDialogState::switchOff()
{
    if (!m_shown)
        return;
    if (m_seed.switchOff)
        m_seed.switchOff();
    close();
}

void ExternalDanmakuDialogState::close()
{
    if (!m_shown)
        return;
    // Cleared before the signals, because closeRequested closes the route and the route's closed
    // signal calls back into close(). That second call stops at the check above, so the seed's
    // closed callback runs once. Coroutines still waiting also see the flag and drop their
    // replies.
    m_shown = false;
    emit shownChanged();
    emit closeRequested();
    if (m_seed.closed)
        m_seed.closed();
}

QString ExternalDanmakuDialogState::playingHint() const
{
    if (m_seed.episodeNumber <= 0)
        return QString();
    return QStringLiteral(u"当前播放：") + m_seed.partLabel + QStringLiteral(u"，建议优先选择第 ")
        + QString::number(m_seed.episodeNumber) + QStringLiteral(u" 集");
}

// A count of 0 or less is left out of the subtitle: a type shown as "TV" with 12 episodes gives
// "TV · 12 集", with 0 just "TV". The selection is a copy, so it is matched by id.
QVariantList ExternalDanmakuDialogState::resultRows() const
{
    QVariantList rows;
    for (const ExternalAnime &anime : m_results) {
        const QString title = anime.title.isEmpty() ? QStringLiteral(u"未命名番剧") : shownServiceText(anime.title);
        const QString count = anime.episodeCount > 0 ? QString::number(anime.episodeCount) + QStringLiteral(u" 集")
                                                     : QString();
        rows.append(row(title, joinNonBlank({shownServiceText(anime.type), count}, QStringLiteral(u" · ")), QString(),
                        m_selected && m_selected->id == anime.id));
    }
    return rows;
}

QVariantList ExternalDanmakuDialogState::episodeRows() const
{
    QVariantList rows;
    for (const ExternalEpisode &episode : m_episodes) {
        const QString title = episode.title.isEmpty() ? QStringLiteral(u"未命名分集") : shownServiceText(episode.title);
        // An episode without a number is judged by its title instead. The badge marks the episode
        // being played and the selected flag the one bound, so they can fall on different rows. A
        // playing number below 1 counts as unknown and gives no badge.
        const QString numberText = episode.number.trimmed().isEmpty() ? episode.title : episode.number;
        const bool current = m_seed.episodeNumber >= 1 && episodeNumberOf(numberText) == m_seed.episodeNumber;
        rows.append(row(title, QString(), current ? QStringLiteral(u"当前集") : QString(),
                        m_boundEpisode && m_boundEpisode->id == episode.id));
    }
    return rows;
}

QString ExternalDanmakuDialogState::resultsHint() const
{
    if (!m_results.isEmpty())
        return QString();
    return m_loading ? QStringLiteral(u"正在检索外部弹幕...") : QStringLiteral(u"先输入番剧名，再从这里选择匹配结果");
}

QString ExternalDanmakuDialogState::episodesTitle() const
{
    if (!m_selected || m_selected->title.isEmpty())
        return QStringLiteral(u"分集列表");
    return QStringLiteral(u"分集列表 · ") + m_selected->title;
}

QString ExternalDanmakuDialogState::episodesHint() const
{
    if (!m_episodes.isEmpty())
        return QString();
    return m_selected ? QStringLiteral(u"请选择要接入的分集") : QStringLiteral(u"先在左侧选中番剧，再从这里选分集");
}

QString ExternalDanmakuDialogState::bindingHeading() const
{
    return m_matched ? QStringLiteral(u"已自动匹配外部弹幕") : QStringLiteral(u"当前已接入外部弹幕");
}

// Either half may be missing: both give "series / episode", one stands alone without the slash,
// and none falls back to a general title.
QString ExternalDanmakuDialogState::bindingTitle() const
{
    const QString joined = joinNonBlank({m_boundAnime ? m_boundAnime->title : QString(),
                                         m_boundEpisode ? m_boundEpisode->title : QString()},
                                        QStringLiteral(" / "));
    return joined.isEmpty() ? QStringLiteral(u"外部弹幕") : joined;
}

QString ExternalDanmakuDialogState::bindingCountText() const
{
    if (m_count < 1)
        return QStringLiteral(u"该集暂无外部弹幕（新更集常见，之后重进会自动补上）");
    return QStringLiteral(u"当前为“双弹幕模式”，弹幕数：") + QString::number(m_count);
}

namespace {

const QUrl kExternalDanmakuDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Danmaku/ExternalDanmakuDialog.qml"));

// Opens the dialog around a new state. The state has no parent at first, so it is deleted here if
// no route comes back; otherwise the dialog's item takes it over.
void openExternalDanmakuDialog(ExternalDanmakuDialogSeed seed)
{
    auto *state = new ExternalDanmakuDialogState(std::move(seed));
    // Keeps the QML engine's garbage collector from deleting an object whose life is managed here.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    NavigatorRoute *route = RootNavigator::instance()->showDialog(
        kExternalDanmakuDialogUrl, {{QStringLiteral("dialogState"), QVariant::fromValue(state)}}, true);
    if (!route) {
        delete state;
        return;
    }
    // Gone with the dialog's item; a reply that comes later finds no state.
    state->setParent(route->item());
    // Closing works from both ends: the state can ask the route to close, and a route closed by
    // other means still makes the state run its closing steps.
    QObject::connect(state, &ExternalDanmakuDialogState::closeRequested, route, [route] { route->close(); });
    QObject::connect(route, &NavigatorRoute::closed, state, [state] { state->close(); });
    if (QQuickItem *item = route->item())
        item->forceActiveFocus();
    // Last, so that the connections are in place before the first signals and the initial search.
    state->setUp();
}

} // namespace

// An opener that is already registered is kept.
void installExternalDanmakuDialog()
{
    if (!registeredExternalDanmakuDialogOpener())
        setExternalDanmakuDialogOpener(openExternalDanmakuDialog);
}

} // namespace tavik
