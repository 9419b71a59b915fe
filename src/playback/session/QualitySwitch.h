#pragma once

#include "playback/source/QualityOption.h"
#include "services/SessionValue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tavik {

struct SessionContext;

// Moves the running session to another quality of the same episode: the
// membership gates of VIP options (a fresh session from the service, the
// login dialog for a viewer who is not signed in, the countdown notice once
// per run for one without VIP), then a reopen at the current position under
// a new open key, with volume, speed, position and enhancement applied again.
class QualitySwitch {
public:
    using SessionRefresher = std::function<QCoro::Task<SessionPtr>()>;
    using QualitySaver = std::function<QCoro::Task<void>(QString label)>;
    // Above this the switch keeps the position (microseconds).
    static constexpr qint64 kKeepPositionAboveUs = 3'000'000;

    // `dialogContext` is the object the login dialog and the notice open near.
    QualitySwitch(std::shared_ptr<SessionContext> context, QObject *dialogContext, SessionRefresher refresher,
                  QualitySaver saver);

    // The quality menu saves the choice (once the new source opened); the
    // performance guard and the decoding fallback do not.
    QCoro::Task<void> switchQuality(QualityOption option, bool savePreference = true);
    // The viewer's session asked anew; the remembered one when that fails.
    QCoro::Task<SessionPtr> refreshViewerSession();

    static QString pendingKeyOf(const QString &requestKey, const QualityOption &option);
    static QString switchKeyOf(const QString &requestKey, const QualityOption &option);

private:
    // False when the switch must not go ahead (playback stays paused).
    QCoro::Task<bool> passMembershipGates(QualityOption option);
    QCoro::Task<void> runSwitch(QualityOption option, bool savePreference);
    QString requestKey() const;

    std::weak_ptr<SessionContext> m_context;
    QObject *m_dialogContext;
    SessionRefresher m_refresher;
    QualitySaver m_saver;
};

} // namespace tavik
