#include "playback/session/UhdNotice.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <memory>

namespace tavik {

namespace {
UhdNoticeOpener &opener()
{
    static UhdNoticeOpener instance;
    return instance;
}
bool &confirmed()
{
    static bool value = false;
    return value;
}
} // namespace

void setUhdNoticeOpener(UhdNoticeOpener value) { opener() = std::move(value); }

bool hasUhdNoticeOpener() { return static_cast<bool>(opener()); }

bool uhdNoticeConfirmedThisRun() { return confirmed(); }

void confirmUhdNoticeForThisRun() { confirmed() = true; }

QCoro::Task<bool> showUhdNoticeDialog(QObject *context)
{
    if (!opener())
        co_return false;
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> result = promise->future();
    promise->start();
    // Called at most once; a notice that goes without calling it leaves the
    // future cancelled, which reads as "not confirmed".
    opener()(context, [promise](bool value) {
        if (promise->future().isFinished())
            return;
        promise->addResult(value);
        promise->finish();
    });
    co_await result;
    co_return result.isValid() && result.resultCount() > 0 && result.result();
}

} // namespace tavik
