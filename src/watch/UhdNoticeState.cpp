/*
 * Counts down once a second and refuses confirmation until zero, and installs the opener that
 * shows the notice as a dialog and reports its answer as a bool.
 */
#include "UhdNoticeState.h"

#include "playback/session/UhdNotice.h"
#include "views/RootNavigator.h"

#include <QUrl>
#include <algorithm>

namespace tavik {

namespace {

const QUrl kUhdNoticeUrl(QStringLiteral("qrc:/qt/qml/Tavik/Watch/UhdNoticeDialog.qml"));

void openUhdNoticeDialog(QObject *, std::function<void(bool)> done)
{
    NavigatorRoute *route = RootNavigator::instance()->showDialog(kUhdNoticeUrl, {}, false);
    if (!route) {
        // No dialog counts as a refusal, so the caller still gets its answer.
        done(false);
        return;
    }
    // The confirm button closes with true; a route removed otherwise, with nothing.
    QObject::connect(route, &NavigatorRoute::closed, route,
                     [done = std::move(done)](const QVariant &result) { done(result.toBool()); });
}

} // namespace

void installUhdNoticeDialog()
{
    if (!hasUhdNoticeOpener())
        setUhdNoticeOpener(openUhdNoticeDialog);
}

UhdNoticeState::UhdNoticeState(QObject *parent) : QObject(parent)
{
    m_timer.start(kTick, [this] { tick(); });
}

UhdNoticeState::~UhdNoticeState() { m_timer.cancel(); }

void UhdNoticeState::tick()
{
    // With 1 left this tick reaches 0 and starts no further timer; from 10 that takes ten ticks.
    // The timer restarts before the signal, so countingDown() is right for its listeners.
    const bool last = m_secondsLeft <= 1;
    m_secondsLeft = std::clamp(m_secondsLeft - 1, 0, kCountdownSeconds);
    if (!last)
        m_timer.start(kTick, [this] { tick(); });
    emit secondsLeftChanged();
}

bool UhdNoticeState::confirm()
{
    if (m_secondsLeft >= 1)
        return false;
    emit confirmed();
    return true;
}

} // namespace tavik
