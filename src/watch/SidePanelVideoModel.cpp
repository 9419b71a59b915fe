/*
 * Runs started once at set-up; a later id change calls videoChanged instead.
 */
#include "SidePanelVideoModel.h"

namespace tavik {

SidePanelVideoModel::SidePanelVideoModel(QString videoId, QObject *parent)
    : QObject(parent), m_videoId(std::move(videoId))
{
}

void SidePanelVideoModel::setVideoId(const QString &id)
{
    if (id == m_videoId)
        return;
    m_videoId = id;
    emit videoIdChanged();
    if (m_setUp)
        videoChanged();
}

void SidePanelVideoModel::setUp()
{
    if (m_setUp)
        return;
    // Set before started, so a nested setUp call does nothing.
    m_setUp = true;
    started();
}

} // namespace tavik
