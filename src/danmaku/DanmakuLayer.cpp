/*
 * Builds render options from the player's published UI state and this item's height, and passes
 * them to the base renderer. Assigning a player subscribes to its notifier, builds the first
 * options at once and registers a callback that attaches the renderer's handle to the player once
 * it is created. After that, a UI state change or a resize leads back to rebuild(). The slice
 * remembered there lets unrelated UI changes pass without new options.
 */
#include "danmaku/DanmakuLayer.h"

#include "danmaku/DanmakuPlayerOptions.h"
#include "playback/session/PlayerViewState.h"

namespace tavik {

DanmakuLayer::DanmakuLayer(QQuickItem *parent) : DanmakuRenderer(parent) {}

QObject *DanmakuLayer::player() const
{
    return m_player.data();
}

void DanmakuLayer::setPlayer(QObject *player)
{
    // An object of another type casts to null here, so it clears the player just as a null
    // argument does.
    auto *state = qobject_cast<PlayerViewState *>(player);
    if (state == m_player)
        return;
    // The old player's notifier must be cut off first, or its changes would go on triggering
    // rebuilds for the new one.
    QObject::disconnect(m_uiConnection);
    m_player = state;
    m_slice.reset();
    if (m_player) {
        if (PlayerUiNotifiers *n = m_player->notifiers())
            m_uiConnection = connect(n, &PlayerUiNotifiers::uiStateChanged, this, &DanmakuLayer::sliceMayHaveChanged);
        rebuild();
        setOnCreated([weak = QPointer<PlayerViewState>(m_player)](std::shared_ptr<DanmakuRendererHandle> handle) {
            if (weak)
                attachDanmakuRenderer(*weak, std::move(handle));
        });
    }
    emit playerChanged();
}

void DanmakuLayer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    DanmakuRenderer::geometryChange(newGeometry, oldGeometry);
    // A pure move keeps the options, since the font scale depends on the height alone.
    if (newGeometry.size() != oldGeometry.size())
        rebuild();
}

void DanmakuLayer::sliceMayHaveChanged()
{
    if (!m_player || !m_player->notifiers())
        return;
    const DanmakuLayerSlice slice = DanmakuLayerSlice::of(m_player->notifiers()->uiState());
    if (m_slice && *m_slice == slice)
        return;
    rebuild();
}

void DanmakuLayer::rebuild()
{
    if (!m_player)
        return;
    DanmakuLayerSlice slice;
    // Without notifiers the default slice is used, so the renderer still gets a complete set of
    // options.
    if (PlayerUiNotifiers *n = m_player->notifiers())
        slice = DanmakuLayerSlice::of(n->uiState());
    m_slice = slice;
    const double scale = danmakuFontScale(height());
    // The emission limit reads the scale too.
    m_player->danmaku().fontScale = scale;
    // The published slice: it is announced before the session's own copies change.
    DanmakuLookInputs inputs = danmakuLookOf(*m_player);
    inputs.look = slice;
    inputs.fontScale = scale;
    setOptions(buildDanmakuRenderOptions(inputs, slice.playbackSpeed));
}

} // namespace tavik
