/*
 * Drives the update dialog from two sources: one version check for each object, run as a detached
 * coroutine that moves the phase out of Checking, and the shared download job. The download
 * getters read that job live and hold no copy of its numbers, so its changed signal is passed on
 * as downloadChanged. setUp starts the check, and startUpdateDownload does nothing until a
 * successful check has stored its info.
 */
#include "UpdateDialogState.h"

#include "shell/ShellServices.h"
#include "UpdateCheck.h"
#include "UpdateDownloadJob.h"
#include "UpdateFormat.h"
#include "models/ErrorText.h"
#include "services/AppService.h"

#include <QPointer>
#include <algorithm>

namespace tavik {

UpdateDialogState::Sources &UpdateDialogState::Sources::current()
{
    static Sources sources{[] { return checkForUpdate(AppService::instance()); }, currentAppVersion};
    return sources;
}

UpdateDialogState::UpdateDialogState(QObject *parent) : UpdateDialogState(Sources::current(), parent) {}

UpdateDialogState::UpdateDialogState(Sources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources))
{
    UpdateDownloadJob &job = UpdateDownloadJob::instance();
    // A download already under way is this dialog's to show.
    m_following = job.downloading();
    connect(&job, &UpdateDownloadJob::changed, this, &UpdateDialogState::downloadChanged);
    connect(&job, &UpdateDownloadJob::launched, this, [this] {
        if (m_following)
            emit finished();
    });
}

void UpdateDialogState::setUp()
{
    if (m_setUp)
        return;
    // Set before the check starts, so a second setUp call cannot launch another one.
    m_setUp = true;
    m_version = m_sources.version ? m_sources.version() : QStringLiteral("0.0.0");
    startDetached(runCheck());
}

QCoro::Task<> UpdateDialogState::runCheck()
{
    // The dialog may be destroyed while the check is awaited, so self is tested before a member is
    // touched again. The check function is copied out for the same reason: m_sources would go with
    // the dialog.
    QPointer<UpdateDialogState> self(this);
    const auto check = m_sources.check;
    std::optional<UpdateInfo> info;
    std::exception_ptr failure;
    try {
        auto checkTask = check();
        info = co_await checkTask;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_phase = Failed;
        m_failureHelp = buildErrorHelpText(failure);
    } else {
        // Compared before the move, which would leave the strings in info unspecified.
        m_phase = isUpdateNewer(info->version, info->currentVersion) ? NewVersion : UpToDate;
        m_info = std::move(info);
    }
    emit checkChanged();
}

QString UpdateDialogState::releaseNotes() const
{
    const QString notes = m_info ? m_info->releaseNotes.trimmed() : QString();
    return notes.isEmpty() ? QStringLiteral("可以更新新版本了！") : notes;
}

QString UpdateDialogState::clientVersionLine() const
{
    const QString version = m_version ? m_version->trimmed() : QString();
    return QStringLiteral("当前Windows客户端 V") + (version.isEmpty() ? QStringLiteral("0.0.0") : version);
}

bool UpdateDialogState::downloading() const { return m_following && UpdateDownloadJob::instance().downloading(); }

QString UpdateDialogState::error() const { return m_following ? UpdateDownloadJob::instance().error() : QString(); }

bool UpdateDialogState::progressKnown() const
{
    // A total of 0 counts as unknown, which also keeps progress() from dividing by zero.
    const auto total = UpdateDownloadJob::instance().total();
    return total && *total >= 1;
}

double UpdateDialogState::progress() const
{
    const UpdateDownloadJob &job = UpdateDownloadJob::instance();
    if (!progressKnown())
        return 0.0;
    // Clamped because more bytes may arrive than announced: 12 received of 10 gives 1.0, not 1.2.
    return std::clamp(double(job.received()) / double(*job.total()), 0.0, 1.0);
}

QString UpdateDialogState::progressText() const
{
    const UpdateDownloadJob &job = UpdateDownloadJob::instance();
    return formatDownloadProgress(job.received(), job.total());
}

void UpdateDialogState::startUpdateDownload()
{
    if (!m_info || downloading())
        return;
    // Set before start(), which emits changed before it returns: bindings that read downloading()
    // during that signal already need the flag.
    m_following = true;
    // While another dialog's download runs this one follows it.
    UpdateDownloadJob::instance().start(*m_info);
    emit downloadChanged();
}

} // namespace tavik
