/*
 * Holds back an arrow key's release until a press or the timer settles whether the key really came
 * up. Other keys go straight to m_deliver, after any release still waiting.
 */
#include "playback/session/KeyRepeatFilter.h"

#include <Qt>
#include <utility>

namespace tavik {

bool KeyRepeatFilter::isArrow(int key) { return key == Qt::Key_Left || key == Qt::Key_Right; }

bool KeyRepeatFilter::flushRelease()
{
    m_releaseTimer.cancel();
    if (!m_release)
        return false;
    // Emptied before delivery, so that a call back into the filter from m_deliver cannot send the
    // same release twice.
    const PlayerKeyEvent release = *std::exchange(m_release, std::nullopt);
    return m_deliver(release);
}

bool KeyRepeatFilter::handle(PlayerKeyEvent event, bool autoRepeat, quint64 stamp)
{
    const bool arrow = isArrow(event.key);
    if (event.kind == PlayerKeyEvent::Kind::Up) {
        // The release half of a repeat the toolkit recognised.
        if (autoRepeat)
            return arrow;
        if (!arrow) {
            flushRelease();
            return m_deliver(event);
        }
        if (m_release && m_release->key != event.key)
            flushRelease();
        m_release = event;
        m_releaseStamp = stamp;
        m_releaseTimer.start(kRepeatGap, [this] { flushRelease(); });
        return true;
    }
    const bool sameStamp = stamp == 0 || m_releaseStamp == 0 || stamp == m_releaseStamp;
    if (m_release && m_release->key == event.key && (autoRepeat || sameStamp)) {
        // The press half of an unmarked repeat: the key never came up.
        m_releaseTimer.cancel();
        m_release.reset();
        // After an Up stamped 500, a Down stamped 500 goes out as one Repeat; one stamped 530
        // sends the Up first, then the Down.
        autoRepeat = true;
    } else {
        flushRelease();
    }
    if (autoRepeat)
        event.kind = PlayerKeyEvent::Kind::Repeat;
    return m_deliver(event);
}

} // namespace tavik
