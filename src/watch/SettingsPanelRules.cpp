/*
 * Turns the settings panel's input into intro-skip settings and field values, and builds the rows
 * of the decoding grid. It holds no state: the length in force comes in as an argument and the
 * result goes back to the caller.
 */
#include "SettingsPanelRules.h"

#include "playback/session/SettingsPanelActions.h"

#include <QVariantMap>
#include <algorithm>

namespace tavik {

IntroSkipSetting SettingsPanelRules::toggled(int seconds, bool on)
{
    return introSkipSetting(on, seconds == 0 ? 90 : seconds);
}

IntroSkipSetting SettingsPanelRules::stepped(int seconds, int delta)
{
    // The sum is made in 64 bits so that it cannot overflow an int.
    return introSkipSetting(true, qint64(seconds) + delta);
}

IntroSkipSetting SettingsPanelRules::chosen(int seconds) { return introSkipSetting(true, seconds); }

int SettingsPanelRules::typedSeconds(const QString &text, int current)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // The comparison comes before the clamp: with 90 in force, "90" gives -1, "0" gives 1 and
    // "700" gives 600.
    if (!ok || value == current)
        return -1;
    return static_cast<int>(std::clamp<qint64>(value, 1, 600));
}

int SettingsPanelRules::committedSeconds(const QString &text)
{
    const int seconds = parseIntroSkipSeconds(nlohmann::ordered_json(text.toStdString()));
    return seconds == 0 ? 90 : seconds;
}

QVariantList SettingsPanelRules::decodeModeRows()
{
    using M = VideoDecodeMode;
    static const M grid[4][2] = {
        {M::Auto, M::Cpu}, {M::AutoSafe, M::AutoCopy}, {M::Gpu, M::D3d11va}, {M::Dxva2Copy, M::Dxva2}};
    QVariantList rows;
    for (const auto &pair : grid) {
        QVariantList row;
        for (const M mode : pair) {
            row.append(QVariantMap{{QStringLiteral("mode"), videoDecodeModeName(mode)},
                                   {QStringLiteral("label"), videoDecodeModeLabel(mode)}});
        }
        // The QVariant wrapper keeps the row as one nested entry; appending the bare list would
        // add its elements and flatten the grid.
        rows.append(QVariant(row));
    }
    return rows;
}

QString SettingsPanelRules::settingsTooltip(bool decodeGuideAvailable)
{
    return decodeGuideAvailable ? QStringLiteral("设置：解码配置在这里") : QStringLiteral("设置");
}

} // namespace tavik
