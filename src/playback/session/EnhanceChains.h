#pragma once

#include "settings/PlayerPreferences.h"

#include <QString>
#include <QStringList>

namespace tavik {

// The shader files of a mode's chain, in the order libmpv runs them.
const QStringList &shaderChainFor(EnhanceMode mode);
// Every file of the three chains once: the quality chain first, then the
// efficiency and the max chain.
const QStringList &allShaderFiles();

// The scaler filters that go with a mode ("scale", "cscale", "dscale").
struct ScalerProfile {
    QString scale;
    QString cscale;
    QString dscale;
};
const ScalerProfile &scalerProfileFor(EnhanceMode mode);

// The shaders' paths in `folder` (every backslash made "/").
QStringList shaderPaths(const QString &folder, const QStringList &files);
// The same joined by ";", as the player log shows the chain.
QString buildShaderListValue(const QString &folder, const QStringList &files);
// The number of entries of a "glsl-shaders" text.
int countShaderEntries(const QString &text);

// Enhancement needs the pipeline rebuilt for GPU rendering first.
bool needsGpuPipelineForEnhancement(bool compatibility, bool hardware, bool requested, const QString &qualityLabel);

// The folder the shaders are copied to: "anime_shaders" in the program's
// render folder under the local application-data folder (the temporary
// folder without one). Not the data directory.
QString shaderFolderPath();

} // namespace tavik
