/*
 * Narrows the player's whole UI state to one named slice and signals only when that slice differs.
 * A name picks a projection from a fixed table, and a new source, a new name or a change of the
 * source's state leads to recompute(), which runs the projection and compares its result with the
 * last value. Source and name may be set in either order.
 */
#include "UiStateSelector.h"

#include "playback/ui/PlayerUiSlices.h"

#include <QHash>

namespace tavik {

namespace {
template <typename Slice>
UiStateSelector::Projection project()
{
    return [](const PlayerUiState &state) { return QVariant::fromValue(Slice::of(state)); };
}

const QHash<QString, UiStateSelector::Projection> &projections()
{
    static const QHash<QString, UiStateSelector::Projection> table{
        {QStringLiteral("danmakuLayer"), project<DanmakuLayerSlice>()},
        {QStringLiteral("decodeGuide"), project<DecodeGuideSlice>()},
        {QStringLiteral("danmakuBar"), project<DanmakuBarSlice>()},
        {QStringLiteral("qualityMenu"), project<QualityMenuSlice>()},
        {QStringLiteral("speedMenu"), project<SpeedMenuSlice>()},
        {QStringLiteral("enhanceMenu"), project<EnhanceMenuSlice>()},
        {QStringLiteral("settingsMenu"), project<SettingsMenuSlice>()},
        {QStringLiteral("volume"), project<VolumeSlice>()},
        {QStringLiteral("fullscreen"), project<FullscreenSlice>()},
    };
    return table;
}
} // namespace

UiStateSelector::UiStateSelector(QObject *parent) : QObject(parent) {}

UiStateSelector::Projection UiStateSelector::projectionOf(const QString &slice)
{
    // An unknown name gives an empty function, which recompute() tests for.
    return projections().value(slice);
}

void UiStateSelector::setSource(PlayerUiNotifiers *source)
{
    if (source == m_source)
        return;
    // Without this the former source would go on triggering recomputes.
    if (m_connection)
        disconnect(m_connection);
    m_source = source;
    if (source)
        m_connection = connect(source, &PlayerUiNotifiers::uiStateChanged, this, &UiStateSelector::recompute);
    emit sourceChanged();
    recompute();
}

void UiStateSelector::setSlice(const QString &slice)
{
    if (slice == m_slice)
        return;
    m_slice = slice;
    m_projection = projectionOf(slice);
    emit sliceChanged();
    recompute();
}

void UiStateSelector::recompute()
{
    // With no known slice name the last value stays as it is.
    if (!m_projection)
        return;
    // With no source the slice of a default state is published.
    const QVariant next = m_projection(m_source ? m_source->uiState() : PlayerUiState());
    // Slices compare by their own equality (the option list by identity).
    if (m_value.isValid() && next == m_value)
        return;
    m_value = next;
    emit valueChanged();
}

} // namespace tavik
