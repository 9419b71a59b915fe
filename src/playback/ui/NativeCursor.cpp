/*
 * Passes cursor changes to the installed handler and remembers the last wish, so repeated requests
 * cost nothing.
 */
#include "playback/ui/NativeCursor.h"

#include "playback/log/PlayerLog.h"

namespace tavik {

void NativeCursor::applyHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    // Stored before the call, so a nested request for the same state returns at once.
    m_hidden = hidden;
    setNativeCursorVisible(!hidden);
}

void NativeCursor::restoreCursorVisible()
{
    if (!m_hidden)
        return;
    m_hidden = false;
    setNativeCursorVisible(true);
}

// Leaves m_hidden untouched; the callers above set it first.
void NativeCursor::setNativeCursorVisible(bool visible)
{
    if (m_handler) {
        m_handler(visible);
        return;
    }
    if (m_log)
        m_log->appendPlayerLog(QStringLiteral("CURSOR_NATIVE_MISSING visible=")
                               + (visible ? QStringLiteral("true") : QStringLiteral("false"))
                               + QStringLiteral(" no native fullscreen channel"));
}

} // namespace tavik
