#pragma once

#include "SessionTestSupport.h"

#include "playback/ui/PlayerUiPublisher.h"

#include <QStringList>

namespace tavik::test {

// The session as a finished open leaves it: the open key of the request,
// the quality playing with the given options, the picture's size known, and
// playback running. The player's counters and "hwdec-current" are left to
// the test.
inline void setPlaying(PlayerViewState &state, const QString &label, int width, int height,
                       const QStringList &optionLabels = {})
{
    const auto context = state.sharedContext();
    context->openKey = playRequestKey(context->request());
    context->qualityLabel = label;
    QList<QualityOption> options;
    for (const QString &name : optionLabels.isEmpty() ? QStringList{label} : optionLabels) {
        QualityOption option;
        option.label = name;
        option.url = QStringLiteral("https://cdn.example.test/%1.m3u8?sign=S").arg(name);
        options << option;
    }
    state.updatePlayerUiState({.qualityLabel = label, .qualityOptions = makeQualityOptionList(options)});
    state.probe().rememberActiveSource({}, label, QStringLiteral("https://cdn.example.test/%1.m3u8?sign=S").arg(label));
    state.probe().videoWidth = width;
    state.probe().videoHeight = height;
    state.updatePlaybackFlags(true, false, false);
}

} // namespace tavik::test
