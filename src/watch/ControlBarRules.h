#pragma once

#include "playback/ui/PlaybackRecords.h"

#include <QFont>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace tavik {

// What of the control row fits a width (the row's width after its padding).
// A width that is not finite lays the row out as 1280.
struct ControlBarLayout {
    Q_GADGET
    QML_VALUE_TYPE(controlBarLayout)
    Q_PROPERTY(bool showTime MEMBER showTime FINAL)
    Q_PROPERTY(bool showDanmakuInput MEMBER showDanmakuInput FINAL)
    Q_PROPERTY(bool showQuality MEMBER showQuality FINAL)
    Q_PROPERTY(bool showSpeed MEMBER showSpeed FINAL)
    Q_PROPERTY(bool showEnhance MEMBER showEnhance FINAL)
    Q_PROPERTY(bool showVolume MEMBER showVolume FINAL)
public:
    static constexpr double kTimeWidth = 360;
    static constexpr double kVolumeWidth = 420;
    static constexpr double kQualityWidth = 460;
    static constexpr double kDanmakuInputWidth = 520;
    static constexpr double kSpeedWidth = 650;
    static constexpr double kEnhanceWidth = 780;
    static constexpr double kUnboundedWidth = 1280;

    bool showTime = true;
    bool showDanmakuInput = true;
    bool showQuality = true;
    bool showSpeed = true;
    bool showEnhance = true;
    bool showVolume = true;

    static ControlBarLayout forWidth(double width);
    bool operator==(const ControlBarLayout &) const = default;
};

// What the seek bar draws from a position: whole milliseconds, the duration
// at least 1 so nothing divides by zero, both fractions within 0..1.
struct SeekBarInputs {
    Q_GADGET
    QML_VALUE_TYPE(seekBarInputs)
    Q_PROPERTY(double durationMs MEMBER durationMs FINAL)
    Q_PROPERTY(double playedFraction MEMBER playedFraction FINAL)
    Q_PROPERTY(double bufferedFraction MEMBER bufferedFraction FINAL)
public:
    double durationMs = 1;
    double playedFraction = 0;
    double bufferedFraction = 0;

    static SeekBarInputs of(const PlaybackPosition &position);
    bool operator==(const SeekBarInputs &) const = default;
};

// The control bar's rules as its views call them.
class ControlBarRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static tavik::ControlBarLayout layoutFor(double width) { return ControlBarLayout::forWidth(width); }
    Q_INVOKABLE static tavik::SeekBarInputs seekBarInputs(const tavik::PlaybackPosition &position)
    {
        return SeekBarInputs::of(position);
    }
    // The position or duration of the time text: mm:ss, from one hour on hh:mm:ss.
    Q_INVOKABLE static QString formatControlBarTime(double seconds);
    // The bar's text face at `pixelSize`: "HarmonyOS Sans SC", then the faces
    // that stand in for it where it is not installed.
    Q_INVOKABLE static QFont barFont(int pixelSize);
};

} // namespace tavik

Q_DECLARE_METATYPE(tavik::ControlBarLayout)
Q_DECLARE_METATYPE(tavik::SeekBarInputs)
