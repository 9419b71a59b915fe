/*
 * Setters store the new state before they emit, so a slot reading the host back sees it; setting
 * the value already held emits nothing.
 */
#include "FakeWindowHost.h"

namespace tavik::test {

void FakeWindowHost::setFullScreen(bool on)
{
    if (m_fullScreen == on)
        return;
    m_fullScreen = on;
    emit fullScreenChanged(on);
}

void FakeWindowHost::minimize()
{
    // Counts repeated calls too.
    ++minimizeCalls;
    m_minimized = true;
}

void FakeWindowHost::setSize(QSize logical)
{
    if (m_size == logical)
        return;
    m_size = logical;
    emit resized(logical);
}

void FakeWindowHost::setMaximized(bool on)
{
    if (m_maximized == on)
        return;
    m_maximized = on;
    emit maximizedChanged(on);
}

} // namespace tavik::test
