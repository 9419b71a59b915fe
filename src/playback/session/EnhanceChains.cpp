/*
 * Maps an enhancement mode to its shader files and scaler filters, and turns file names into paths
 * and list texts. Both tables are indexed by the numeric value of EnhanceMode, so their rows must
 * stay in the order of its enumerators. shaderPaths joins folder and names, buildShaderListValue
 * builds on it, and countShaderEntries goes the other way and counts the entries of a finished
 * text.
 */
#include "playback/session/EnhanceChains.h"

#include "platform/Paths.h"
#include "playback/session/PerfGuardRules.h"

#include <QRegularExpression>
#include <array>

namespace tavik {

namespace {

// The shared prefix and suffix are added here, so "Restore_CNN_M" becomes
// "Anime4K_Restore_CNN_M.glsl".
QString file(const char *name) { return QStringLiteral("Anime4K_") + QLatin1String(name) + QStringLiteral(".glsl"); }

} // namespace

const QStringList &shaderChainFor(EnhanceMode mode)
{
    // Indexed by the mode: off, efficiency, quality, max.
    static const std::array<QStringList, 4> chains = {
        QStringList{},
        QStringList{file("Clamp_Highlights"), file("Restore_CNN_M"), file("Upscale_CNN_x2_M"),
                    file("AutoDownscalePre_x2"), file("AutoDownscalePre_x4"), file("Upscale_CNN_x2_S")},
        QStringList{file("Clamp_Highlights"), file("Restore_CNN_VL"), file("Upscale_CNN_x2_VL"),
                    file("AutoDownscalePre_x2"), file("AutoDownscalePre_x4"), file("Upscale_CNN_x2_M")},
        QStringList{file("Clamp_Highlights"), file("Restore_CNN_VL"), file("Upscale_CNN_x2_VL"), file("Restore_CNN_M"),
                    file("AutoDownscalePre_x2"), file("AutoDownscalePre_x4"), file("Upscale_CNN_x2_M")},
    };
    // There is no range check: the mode's value must be 0 to 3, and a new mode needs a row here
    // and in scalerProfileFor first.
    return chains[std::size_t(mode)];
}

const QStringList &allShaderFiles()
{
    // Built on the first call and kept. The quality chain gives 6 names, the efficiency chain adds
    // Restore_CNN_M and Upscale_CNN_x2_S, and the max chain adds none, so the list holds 8.
    static const QStringList all = [] {
        QStringList files;
        for (const EnhanceMode mode : {EnhanceMode::Quality, EnhanceMode::Efficiency, EnhanceMode::Max}) {
            for (const QString &name : shaderChainFor(mode)) {
                if (!files.contains(name))
                    files << name;
            }
        }
        return files;
    }();
    return all;
}

const ScalerProfile &scalerProfileFor(EnhanceMode mode)
{
    // The rows follow the same order as the chains; the first one, for off, leaves cscale empty.
    static const std::array<ScalerProfile, 4> profiles = {
        ScalerProfile{QStringLiteral("bilinear"), QString(), QStringLiteral("bilinear")},
        ScalerProfile{QStringLiteral("spline36"), QStringLiteral("spline36"), QStringLiteral("mitchell")},
        ScalerProfile{QStringLiteral("ewa_lanczossharp"), QStringLiteral("ewa_lanczossharp"), QStringLiteral("mitchell")},
        ScalerProfile{QStringLiteral("ewa_lanczossharp"), QStringLiteral("ewa_lanczossharp"),
                      QStringLiteral("catmull_rom")},
    };
    return profiles[std::size_t(mode)];
}

// Slashes are unified after joining, so the folder may use either kind: "C:\a" with "b.glsl" gives
// "C:/a/b.glsl". The order of the files is kept, which matters because it is the order in which
// the shaders run.
QStringList shaderPaths(const QString &folder, const QStringList &files)
{
    QStringList paths;
    for (const QString &name : files)
        paths << QString(folder + QLatin1Char('\\') + name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return paths;
}

QString buildShaderListValue(const QString &folder, const QStringList &files)
{
    return shaderPaths(folder, files).join(QLatin1Char(';'));
}

int countShaderEntries(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    // libmpv reads the list back joined by "," (":" on input); ";" is how
    // the program writes it.
    int count = 0;
    // Empty parts do not count, so "a.glsl;;b.glsl," gives 2. The colon is left out of the
    // separators because it would split a drive letter from its path and count "C:/a.glsl" twice.
    for (const QString &part : trimmed.split(QRegularExpression(QStringLiteral("[;,]")))) {
        if (!part.trimmed().isEmpty())
            ++count;
    }
    return count;
}

bool needsGpuPipelineForEnhancement(bool compatibility, bool hardware, bool requested, const QString &qualityLabel)
{
    return requested && !compatibility && !hardware && !isUhdQuality(qualityLabel, 0, 0);
}

// The result has the slash form that shaderPaths produces: a base of "C:\Data" gives
// "C:/Data/tavik-render/anime_shaders".
QString shaderFolderPath()
{
    QString base = platform::localAppDataFolder();
    if (base.isEmpty())
        base = platform::tempFolder();
    return QString(base + QStringLiteral("\\tavik-render\\anime_shaders")).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace tavik
