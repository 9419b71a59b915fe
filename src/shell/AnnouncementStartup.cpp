/*
 * Fetches announcements in a coroutine and hands them to a dialog whose closing snoozes further
 * loads for an hour. The shell holds both gates, the snooze time and the loaded flag, and they are
 * tested before the first suspension. After it the shell is reached only through a guarded
 * pointer, since it may be gone by then.
 */
#include "AnnouncementStartup.h"

#include "MainShellState.h"
#include "ShellDialogs.h"
#include "log/AppLog.h"
#include "startup/ErrorHooks.h"
#include "services/AppService.h"
#include "time/Clock.h"

#include <QDebug>
#include <QPointer>

namespace tavik {

namespace {
AnnouncementSources makeDefaultSources()
{
    AnnouncementSources s;
    s.fetch = [] { return AppService::instance().fetchAnnouncements(); };
    s.show = [](QList<Announcement> announcements, std::function<void()> onClose) {
        showAnnouncementDialog(std::move(announcements), std::move(onClose));
    };
    return s;
}
} // namespace

AnnouncementSources &AnnouncementSources::current()
{
    // Built on first use and handed out by reference: a replacement affects later loads, while a
    // running one keeps its own copy.
    static AnnouncementSources sources = makeDefaultSources();
    return sources;
}

void snoozeAnnouncements(MainShellState &shell)
{
    shell.setAnnouncementsSnoozedUntil(Clock::instance().now().addSecs(3600));
}

QCoro::Task<> loadAnnouncementsOnStart(MainShellState &shell, AnnouncementSources sources)
{
    // Snoozed at 10:00:00, a call at 10:59:59 stops here and one at 11:00:00 goes on. Stopping
    // leaves the loaded flag unset, so a later call can still fetch.
    const auto snoozed = shell.announcementsSnoozedUntil();
    if (snoozed && Clock::instance().now() < *snoozed)
        co_return;
    if (shell.announcementsLoaded())
        co_return;
    // Set before the fetch suspends, so a second call made meanwhile returns above instead of
    // opening a second dialog.
    shell.setAnnouncementsLoaded(true);
    QPointer<MainShellState> self(&shell);
    writeAppLog(QStringLiteral("HOME affiche.load.start"));
    try {
        auto fetchTask = sources.fetch();
        QList<Announcement> announcements = co_await fetchTask;
        if (self && self->isMounted() && !announcements.isEmpty()) {
            // The count is read here because the next statement moves the list away.
            writeAppLog(QStringLiteral("HOME affiche.load.ok count=%1").arg(announcements.size()));
            sources.show(std::move(announcements), [self] {
                if (self)
                    snoozeAnnouncements(*self);
            });
        } else {
            writeAppLog(QStringLiteral("HOME affiche.load.empty"));
        }
    } catch (...) {
        const QString text = errorText(std::current_exception());
        writeAppLog(QStringLiteral("HOME affiche.load.error ") + text);
        qDebug().noquote() << QStringLiteral("load affiche failed: ") + text;
    }
}

} // namespace tavik
