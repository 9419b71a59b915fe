#pragma once

#include "models/Announcement.h"

#include <QList>
#include <functional>
#include <qcoro/qcorotask.h>

namespace tavik {

class MainShellState;

// Where the start-up announcements come from and how they are shown.
struct AnnouncementSources {
    std::function<QCoro::Task<QList<Announcement>>()> fetch;
    std::function<void(QList<Announcement>, std::function<void()> onClose)> show;

    // The application facade and the announcement dialog.
    static AnnouncementSources &current();
};

// Shows the service's announcements once per shell, unless snoozed; a failed
// load is not repeated.
QCoro::Task<> loadAnnouncementsOnStart(MainShellState &shell,
                                       AnnouncementSources sources = AnnouncementSources::current());

// Keeps the announcements away for an hour.
void snoozeAnnouncements(MainShellState &shell);

} // namespace tavik
