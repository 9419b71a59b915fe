/*
 * Builds the entries of the quality, speed and enhance menus and turns a picked enhance entry back
 * into a mode. Quality entries and the VIP check go through the same fallback and dedupe, so both
 * judge the same list. Speed and enhance entries come from fixed tables. Nothing is kept between
 * calls: each result follows from the arguments alone.
 */
#include "ControlBarMenus.h"

#include <QSet>
#include <QVariantMap>
#include <cmath>

namespace tavik {

namespace {

QVariantMap menuOption(const QVariant &value, const QString &label, bool selected, bool vip = false,
                       bool header = false)
{
    return {{QStringLiteral("value"), value},   {QStringLiteral("label"), label},
            {QStringLiteral("selected"), selected}, {QStringLiteral("vip"), vip},
            {QStringLiteral("header"), header}};
}

// The menu's list: the published options, or one built from the current
// label when there are none.
QList<QualityOption> shownQualityOptions(const QualityMenuSlice &slice)
{
    QList<QualityOption> options;
    if (slice.qualityOptions && !slice.qualityOptions->isEmpty()) {
        options = *slice.qualityOptions;
    } else {
        // Only the label is filled in. If that is blank too, the dedupe drops the entry and the
        // menu is empty.
        QualityOption current;
        current.label = slice.qualityLabel;
        options.append(current);
    }
    return dedupeQualityOptions(options);
}

constexpr double kSpeeds[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0, 5.0};

struct EnhanceEntry {
    const char *name;
    const char *label;
};
constexpr EnhanceEntry kEnhanceModes[] = {
    {"off", "关闭"}, {"efficiency", "效率模式"}, {"quality", "质量模式"}, {"max", "极致模式"}};

} // namespace

QList<QualityOption> dedupeQualityOptions(const QList<QualityOption> &options)
{
    QList<QualityOption> kept;
    QSet<QString> seen;
    for (const QualityOption &option : options) {
        // The trimmed label is only the key for comparing: of " 1080P" and "1080P" the first is
        // kept, its space included.
        const QString trimmed = option.label.trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        kept.append(option);
    }
    return kept;
}

double popoverShiftX(double width, double windowWidth, double anchorCenterX, double offsetX)
{
    constexpr double kEdge = 12.0;
    // Written as negated comparisons so that NaN, for which each comparison is false, also ends up
    // here.
    if (!(width > 0) || !(windowWidth > 0) || !std::isfinite(anchorCenterX))
        return 0.0;
    // A panel 200 wide in a window of 1000, anchored at 950 with no offset, spans 850 to 1050; the
    // limit is 988, so the shift is -62. Anchored at 50, it starts at -50 and moves by 62.
    const double left = anchorCenterX + offsetX - width / 2;
    if (left < kEdge)
        return kEdge - left;
    if (left + width > windowWidth - kEdge)
        return (windowWidth - kEdge) - (left + width);
    return 0.0;
}

QVariantList ControlBarMenus::qualityOptions(const QualityMenuSlice &slice)
{
    QVariantList out;
    for (const QualityOption &option : shownQualityOptions(slice))
        out.append(menuOption(option.key(), option.label, option.label == slice.qualityLabel, option.vipOnly));
    return out;
}

bool ControlBarMenus::hasVipOptionSelected(const QualityMenuSlice &slice)
{
    for (const QualityOption &option : shownQualityOptions(slice)) {
        if (option.label == slice.qualityLabel && option.vipOnly)
            return true;
    }
    return false;
}

QVariantList ControlBarMenus::speedOptions(double speed)
{
    QVariantList out;
    for (double value : kSpeeds) {
        const QString label = value == 1.0 ? QStringLiteral("1.0x") : QString::number(value, 'f', 2) + u'x';
        // The tolerance absorbs rounding in the reported speed and is far below the smallest step,
        // 0.25, so at most one entry is selected.
        out.append(menuOption(value, label, std::abs(value - speed) < 0.01));
    }
    return out;
}

QString ControlBarMenus::speedAnchorLabel(double speed)
{
    return speed == 1.0 ? QStringLiteral("倍速") : QString::number(speed, 'f', 2) + u'x';
}

QVariantList ControlBarMenus::enhanceOptions(const QString &mode)
{
    // The header's value starts with "label-", the prefix enhanceChoice refuses, so picking it
    // never changes the mode.
    QVariantList out{menuOption(QStringLiteral("label-super"), QStringLiteral("超分"), false, false, true)};
    for (const EnhanceEntry &entry : kEnhanceModes) {
        const QString name = QString::fromLatin1(entry.name);
        out.append(menuOption(name, QString::fromUtf8(entry.label), name == mode));
    }
    return out;
}

QString ControlBarMenus::enhanceModeLabel(const QString &mode)
{
    for (const EnhanceEntry &entry : kEnhanceModes) {
        // "off" shows the feature's general name, as an unknown mode does, not its own menu label.
        if (mode == QLatin1String(entry.name))
            return mode == QLatin1String("off") ? QStringLiteral("视频增强") : QString::fromUtf8(entry.label);
    }
    return QStringLiteral("视频增强");
}

QString ControlBarMenus::enhanceChoice(const QString &value, const QString &current)
{
    if (value.startsWith(QLatin1String("label-")))
        return {};
    // Starting from the current mode makes an unknown value and a repeat of the current one end
    // alike, as an empty string. With "off" current, "max" returns "max".
    QString chosen = current;
    for (const EnhanceEntry &entry : kEnhanceModes) {
        if (value == QLatin1String(entry.name))
            chosen = value;
    }
    return chosen == current ? QString() : chosen;
}

} // namespace tavik
