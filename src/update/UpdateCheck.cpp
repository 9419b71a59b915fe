/*
 * Finds out whether an update is offered, going from a feed address to a filled UpdateInfo.
 * checkForUpdate clears leftovers, takes the address from the build or else from the service, and
 * awaits fetchUpdateFeed. That insists on https, collects the body through fetchLimitedBody and
 * has it parsed on a separate thread. One deadline spans the response and the body, but not the
 * parsing. Failures travel up as exceptions until runSilentUpdateCheck turns them into "no
 * update".
 */
#include "UpdateCheck.h"

#include "FeedParser.h"
#include "FeedUrls.h"
#include "InstallerDownload.h"
#include "UpdateHttp.h"
#include "error/AppError.h"
#include "services/AppService.h"
#include "settings/FileWorkQueue.h"

#include <QDeadlineTimer>
#include <qcoro/qcorofuture.h>

namespace tavik {

namespace {
// Gives each wait what is left of the shared deadline: with 3000 ms in total and 2900 spent, 100.
// An expired deadline reads 0 and becomes 1, so a wait gets a positive limit. A deadline that
// never expires reads -1 and would also become 1, so the total must be finite.
std::chrono::milliseconds remaining(const QDeadlineTimer &deadline)
{
    return std::max(std::chrono::milliseconds(deadline.remainingTime()), std::chrono::milliseconds(1));
}

QString feedTimeoutText(const FeedLimits &limits)
{
    return QStringLiteral("timeout=%1ms").arg(limits.total.count());
}
} // namespace

// A blank value makes checkForUpdate ask the service for the address.
QString builtInFeedUrl() { return QStringLiteral(TAVIK_UPDATE_FEED_URL); }

namespace {
// The response and its body within the limits; throws UpdateHttpTimeout when
// the deadline passes. The caller awaits it at once.
QCoro::Task<FeedResponse> receiveFeed(UpdateHttpGet &get, const QDeadlineTimer &deadline, const FeedLimits &limits)
{
    auto waitForResponseTask = get.waitForResponse(remaining(deadline));
    co_await waitForResponseTask;
    FeedResponse response;
    response.status = get.status();
    // The declared size is judged before the status, so an oversized error page is refused here
    // too. Without a declared size, the count in the loop below keeps the limit.
    if (const auto length = get.contentLength(); length && *length > limits.maxBytes)
        throw AppError(QStringLiteral("更新源内容过大"),
                       QStringLiteral("content-length=%1 limit=%2").arg(*length).arg(limits.maxBytes));
    // Any other status goes back with an empty body; fetchUpdateFeed turns it into an error.
    if (response.status != 200)
        co_return response;
    while (true) {
        // This test is needed because remaining() never drops below 1 ms: a server sending small
        // pieces quickly enough could otherwise keep the loop going past the deadline.
        if (deadline.hasExpired())
            throw UpdateHttpTimeout(feedTimeoutText(limits));
        auto nextChunkTask = get.nextChunk(remaining(deadline));
        const std::optional<QByteArray> chunk = co_await nextChunkTask;
        if (!chunk)
            break;
        response.body += *chunk;
        // Checked after appending, so the body exceeds the limit by at most one chunk before it is
        // refused; a body of exactly maxBytes passes.
        if (response.body.size() > limits.maxBytes) {
            get.cancel();
            throw AppError(QStringLiteral("更新源内容过大"),
                           QStringLiteral("received=%1 limit=%2").arg(response.body.size()).arg(limits.maxBytes));
        }
    }
    co_return response;
}
} // namespace

QCoro::Task<FeedResponse> fetchLimitedBody(QUrl url, FeedLimits limits)
{
    // The clock starts before the request is made, so setting up the connection counts too.
    const QDeadlineTimer deadline(limits.total);
    FeedResponse response;
    bool timedOut = false;
    {
        // The enclosing block ends the request before the time-out is raised. Other exceptions are
        // not caught and pass straight to the caller.
        UpdateHttpGet get(url);
        // The time-out is turned into the check's own failure after the
        // handler: GCC 12 miscompiles a throw from inside one in a coroutine.
        try {
            auto receiveFeedTask = receiveFeed(get, deadline, limits);
            response = co_await receiveFeedTask;
        } catch (const UpdateHttpTimeout &) {
            timedOut = true;
        }
    }
    if (timedOut)
        throw AppError(QStringLiteral("读取更新源超时"), feedTimeoutText(limits));
    co_return response;
}

QCoro::Task<UpdateInfo> fetchUpdateFeed(QString feedUrl, FeedLimits limits)
{
    const QUrl url(feedUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        throw AppError(QStringLiteral("更新源地址非法"), feedUrl);
    if (url.scheme().toLower() != QLatin1String("https"))
        throw AppError(QStringLiteral("更新源必须使用 HTTPS"), feedUrl);
    auto fetchLimitedBodyTask = fetchLimitedBody(url, limits);
    const FeedResponse response = co_await fetchLimitedBodyTask;
    if (response.status != 200)
        throw AppError(QStringLiteral("读取更新源失败"), QStringLiteral("HTTP %1: %2").arg(response.status).arg(feedUrl));
    auto readUpdateFeedOffThreadTask = readUpdateFeedOffThread(feedUrl, response.body);
    co_return co_await readUpdateFeedOffThreadTask;
}

// The queue is created at the first call and never deleted, so no destructor runs for it at the
// end of the program.
QCoro::Task<UpdateInfo> readUpdateFeedOffThread(QString feedUrl, QByteArray body, FeedReader reader)
{
    // One reader thread for the whole program: feeds are read one at a
    // time, and the limits of the reader bound how long each one takes.
    static FileWorkQueue *readers = new FileWorkQueue(1);
    // The address, body and reader are moved into the job, which then owns all that the reader
    // thread uses.
    QFuture<UpdateInfo> reading = readers->run([feedUrl = std::move(feedUrl), body = std::move(body),
                                                reader = std::move(reader)] { return reader(feedUrl, body); });
    co_return co_await reading;
}

UpdateCheckSources UpdateCheckSources::fromService(AppService &service)
{
    UpdateCheckSources s;
    s.builtInFeedUrl = tavik::builtInFeedUrl();
    // The service is captured by reference, so it must outlive the check.
    s.fetchUpdateConfig = [&service] { return service.fetchUpdateConfig(); };
    s.currentVersion = currentAppVersion;
    s.removeLeftovers = [] { removeUnfinishedDownloads(); };
    return s;
}

QCoro::Task<UpdateInfo> checkForUpdate(UpdateCheckSources sources)
{
    // This step may be left unset. currentVersion must be set, and fetchUpdateConfig too when the
    // built-in address is blank.
    if (sources.removeLeftovers)
        sources.removeLeftovers();
    const QString running = sources.currentVersion();
    QString feedUrl;
    QString notesOverride;
    // With a built-in address the service is not asked at all, so notesOverride stays empty.
    if (!sources.builtInFeedUrl.trimmed().isEmpty()) {
        feedUrl = resolveFeedUrl(sources.builtInFeedUrl, Json::object());
    } else {
        auto fetchUpdateConfigTask = sources.fetchUpdateConfig();
        const Json reply = co_await fetchUpdateConfigTask;
        feedUrl = resolveFeedUrl(QString(), reply);
        notesOverride = readFirstText(updateReplyFields(reply),
                                      {"description", "releaseNotes", "release_notes", "notes", "content"});
    }
    auto fetchUpdateFeedTask = fetchUpdateFeed(feedUrl, sources.limits);
    const UpdateInfo info = co_await fetchUpdateFeedTask;
    co_return info.withReleaseNotes(notesOverride).withCurrentVersion(running);
}

QCoro::Task<UpdateInfo> checkForUpdate(AppService &service)
{
    return checkForUpdate(UpdateCheckSources::fromService(service));
}

// False means either that no update is offered or that the check failed, for example offline;
// callers cannot tell which. The service must stay alive until the task completes.
QCoro::Task<bool> runSilentUpdateCheck(AppService &service)
{
    bool available = false;
    try {
        auto checkForUpdateTask = checkForUpdate(service);
        const UpdateInfo info = co_await checkForUpdateTask;
        available = info.hasUpdate();
    } catch (...) {
        available = false;
    }
    co_return available;
}

} // namespace tavik
