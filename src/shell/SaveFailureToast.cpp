/*
 * Shows a notice for kShownFor after the first failed save and then hides it through a scheduled
 * callback.
 */
#include "SaveFailureToast.h"

#include "settings/SaveFailureNotice.h"
#include "time/Clock.h"

namespace tavik {

SaveFailureToast::SaveFailureToast(QObject *parent) : QObject(parent)
{
    SaveFailureNotice &notice = SaveFailureNotice::instance();
    connect(&notice, &SaveFailureNotice::firstFailure, this, &SaveFailureToast::show);
    // The signal may have fired before this object was connected, so a failure already told is
    // shown now.
    if (notice.told())
        show();
}

SaveFailureToast::~SaveFailureToast() = default;

QString SaveFailureToast::message() const { return SaveFailureNotice::message(); }

void SaveFailureToast::show()
{
    setShown(true);
    m_hide = Scheduler::instance().schedule(kShownFor, [this] {
        m_hide.reset();
        setShown(false);
    });
}

void SaveFailureToast::setShown(bool shown)
{
    // Showing again while visible renews the timer but emits nothing.
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

} // namespace tavik
