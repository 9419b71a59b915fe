/*
 * Steps through a list of announcements and ends with a single close callback. setAnnouncements
 * starts a fresh round, resetting the index and the closed flag; title and html read through
 * index(), and each real step or close emits changed.
 */
#include "AnnouncementDialogState.h"
#include "models/ServiceText.h"

#include "AnnouncementHtml.h"

#include <algorithm>

namespace tavik {

AnnouncementDialogState::AnnouncementDialogState(QObject *parent) : QObject(parent) {}

void AnnouncementDialogState::setAnnouncements(QList<Announcement> announcements, std::function<void()> onClose)
{
    m_announcements = std::move(announcements);
    m_onClose = std::move(onClose);
    m_index = 0;
    m_closed = false;
    emit changed();
}

int AnnouncementDialogState::index() const
{
    // The empty check comes first since clamp needs its low bound not above the high one, and
    // count() - 1 would be -1.
    return m_announcements.isEmpty() ? 0 : std::clamp(m_index, 0, count() - 1);
}

QString AnnouncementDialogState::title() const
{
    if (m_announcements.isEmpty())
        return QStringLiteral("公告");
    const QString title = shownServiceText(m_announcements.at(index()).title).trimmed();
    return title.isEmpty() ? QStringLiteral("公告") : title;
}

QString AnnouncementDialogState::html() const
{
    return m_announcements.isEmpty() ? QString() : rewriteAnnouncementHtml(m_announcements.at(index()).content);
}

void AnnouncementDialogState::next()
{
    if (index() + 1 >= count())
        return;
    m_index = index() + 1;
    emit changed();
}

void AnnouncementDialogState::previous()
{
    if (index() == 0)
        return;
    m_index = index() - 1;
    emit changed();
}

bool AnnouncementDialogState::close()
{
    if (m_closed)
        return false;
    // Set before the signal and the callback, so a close() called from either returns false and
    // onClose runs once.
    m_closed = true;
    emit changed();
    if (m_onClose)
        m_onClose();
    return true;
}

} // namespace tavik
