#pragma once

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <span>

namespace tavik {

// What of the danmaku bar fits the width it may take: the on/off switch,
// the settings anchor, and the gap after each of them.
struct DanmakuBarLayout {
    Q_GADGET
    QML_VALUE_TYPE(danmakuBarLayout)
    Q_PROPERTY(bool compact MEMBER compact FINAL)
    Q_PROPERTY(bool showSwitch MEMBER showSwitch FINAL)
    Q_PROPERTY(bool showSettings MEMBER showSettings FINAL)
    Q_PROPERTY(double gap READ gap FINAL)
public:
    // A width that is infinite or not a number lays the bar out as this.
    static constexpr double kUnboundedWidth = 460;
    static constexpr double kCompactBelow = 240;
    static constexpr double kSwitchWidth = 190;
    static constexpr double kSettingsWidth = 245;
    static constexpr double kInputMaxWidth = 390;
    static constexpr double kInputHeight = 30;

    bool compact = false;
    bool showSwitch = true;
    bool showSettings = true;

    double gap() const { return compact ? 6 : 12; }
    static DanmakuBarLayout forWidth(double width);
    bool operator==(const DanmakuBarLayout &) const = default;
};

// The preset a tap or drag at `x` along a track `width` wide picks among
// `count` evenly spaced dots: the fraction (a width not above 0 counts as 1)
// clamped to 0..1, times count − 1, to the nearest whole number, halves up.
int presetTrackIndexAt(double x, double width, int count);

// The index of the preset nearest to `value`, a tie to the earlier one.
int nearestPresetIndexOf(double value, std::span<const double> presets);

// The seven colours of the style popover, in their order.
inline constexpr int kDanmakuSwatchColors[] = {0xFFFFFF, 0xFE0302, 0xFF7204, 0xFFFF00,
                                               0x00CD00, 0x00BFFF, 0xCC44CC};

// The danmaku bar's rules and preset lists as its views call them.
class DanmakuBarRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int maxInputLength READ maxInputLength CONSTANT FINAL)
    Q_PROPERTY(QVariantList areaPresets READ areaPresets CONSTANT FINAL)
    Q_PROPERTY(QVariantList opacityPresets READ opacityPresets CONSTANT FINAL)
    Q_PROPERTY(QVariantList fontSizePresets READ fontSizePresets CONSTANT FINAL)
    Q_PROPERTY(QVariantList speedPresets READ speedPresets CONSTANT FINAL)
    Q_PROPERTY(QVariantList swatchColors READ swatchColors CONSTANT FINAL)
public:
    static constexpr int kMaxInputLength = 50;

    using QObject::QObject;

    int maxInputLength() const { return kMaxInputLength; }
    QVariantList areaPresets() const;
    QVariantList opacityPresets() const;
    QVariantList fontSizePresets() const;
    QVariantList speedPresets() const;
    QVariantList swatchColors() const;

    Q_INVOKABLE static tavik::DanmakuBarLayout layoutFor(double width) { return DanmakuBarLayout::forWidth(width); }
    Q_INVOKABLE static int trackIndexAt(double x, double width, int count)
    {
        return presetTrackIndexAt(x, width, count);
    }
    Q_INVOKABLE static int nearestPresetIndex(double value, const QVariantList &presets);
    // The send button is enabled exactly when this holds.
    Q_INVOKABLE static bool hasText(const QString &text) { return !text.trimmed().isEmpty(); }
    Q_INVOKABLE static QColor colorOf(int rgb) { return QColor::fromRgb(QRgb(rgb) | 0xFF000000u); }
    // The frame-rate chips: maps with label, value and selected.
    Q_INVOKABLE static QVariantList fpsChips(int limit);
};

} // namespace tavik

Q_DECLARE_METATYPE(tavik::DanmakuBarLayout)
