/*
 * Defines small value types, each carrying the part of the player state that one view needs, in a
 * form QML can read. `of` copies that part out, equality tells whether it changed, and the hash
 * functions let slices serve as keys. The copies are independent of the state, except that the
 * option list is shared with it.
 */
#pragma once

#include "playback/ui/PlayerUiState.h"

#include <QHashFunctions>

namespace tavik {

// Projections of PlayerUiState: a view listening through one rebuilds only when
// its slice changes. Compared like the state itself (reals numerically, the
// option list by identity). `of` computes the slice of a state.

struct DanmakuLayerSlice {
    // Field names drop the "danmaku" prefix of the state, except danmakuSpeed, which must stay
    // apart from playbackSpeed.
    Q_GADGET
    Q_PROPERTY(double playbackSpeed MEMBER playbackSpeed FINAL)
    Q_PROPERTY(int areaPercent MEMBER areaPercent FINAL)
    Q_PROPERTY(double fontSize MEMBER fontSize FINAL)
    Q_PROPERTY(int danmakuSpeed MEMBER danmakuSpeed FINAL)
    Q_PROPERTY(int opacityPercent MEMBER opacityPercent FINAL)
    Q_PROPERTY(int fpsLimit MEMBER fpsLimit FINAL)
public:
    // The defaults here and in the other slices apply only to one built without a state; `of`
    // replaces every field.
    double playbackSpeed = 1.0;
    int areaPercent = 100;
    double fontSize = 21.0;
    int danmakuSpeed = 200;
    int opacityPercent = 100;
    int fpsLimit = 0;

    static DanmakuLayerSlice of(const PlayerUiState &s);
    // Reals are compared exactly, so the smallest difference counts as a change.
    bool operator==(const DanmakuLayerSlice &) const = default;
};

struct DecodeGuideSlice {
    // Holds a single flag, so other changes of the state leave a listener undisturbed.
    Q_GADGET
    Q_PROPERTY(bool decodeGuideVisible MEMBER decodeGuideVisible FINAL)
public:
    bool decodeGuideVisible = false;

    static DecodeGuideSlice of(const PlayerUiState &s) { return {s.decodeGuideVisible}; }
    bool operator==(const DecodeGuideSlice &) const = default;
};

struct DanmakuBarSlice {
    // Repeats the layer's danmaku settings but leaves out the playback speed, so a rate change
    // does not make this slice differ.
    Q_GADGET
    Q_PROPERTY(bool danmakuEnabled MEMBER danmakuEnabled FINAL)
    Q_PROPERTY(int danmakuColor MEMBER danmakuColor FINAL)
    Q_PROPERTY(int danmakuAreaPercent MEMBER danmakuAreaPercent FINAL)
    Q_PROPERTY(double danmakuFontSize MEMBER danmakuFontSize FINAL)
    Q_PROPERTY(int danmakuSpeed MEMBER danmakuSpeed FINAL)
    Q_PROPERTY(int danmakuOpacityPercent MEMBER danmakuOpacityPercent FINAL)
    Q_PROPERTY(int danmakuFpsLimit MEMBER danmakuFpsLimit FINAL)
    Q_PROPERTY(bool externalDanmakuEnabled MEMBER externalDanmakuEnabled FINAL)
    Q_PROPERTY(bool externalDanmakuBusy MEMBER externalDanmakuBusy FINAL)
    Q_PROPERTY(QString externalDanmakuLabel MEMBER externalDanmakuLabel FINAL)
    Q_PROPERTY(QString externalDanmakuDetail MEMBER externalDanmakuDetail FINAL)
public:
    bool danmakuEnabled = true;
    int danmakuColor = 0xFFFFFF;
    int danmakuAreaPercent = 100;
    double danmakuFontSize = 21.0;
    int danmakuSpeed = 200;
    int danmakuOpacityPercent = 100;
    int danmakuFpsLimit = 0;
    // The external danmaku fields start enabled and idle, with no texts.
    bool externalDanmakuEnabled = true;
    bool externalDanmakuBusy = false;
    QString externalDanmakuLabel;
    QString externalDanmakuDetail;

    static DanmakuBarSlice of(const PlayerUiState &s);
    bool operator==(const DanmakuBarSlice &) const = default;
};

struct QualityMenuSlice {
    // qualityOptions is read through a function because the field is a shared pointer, while QML
    // gets a list of values.
    Q_GADGET
    Q_PROPERTY(QString qualityLabel MEMBER qualityLabel FINAL)
    Q_PROPERTY(QVariantList qualityOptions READ qualityOptionList FINAL)
    Q_PROPERTY(QString note MEMBER note FINAL)
public:
    QString qualityLabel;
    // The shared empty list rather than a new one, so two default slices compare equal.
    QualityOptionList qualityOptions = noQualityOptions();
    // The playback error when there is one, else the video track's description.
    QString note;

    // Converts the whole list on every read, so a binding that reads it in a loop repeats that
    // work.
    QVariantList qualityOptionList() const;
    static QualityMenuSlice of(const PlayerUiState &s);
    // Two lists with the same contents but built separately make the slices unequal.
    bool operator==(const QualityMenuSlice &) const = default;
};

struct SpeedMenuSlice {
    Q_GADGET
    Q_PROPERTY(double playbackSpeed MEMBER playbackSpeed FINAL)
public:
    // Taken from the published state, this includes a speed shown without being remembered, such
    // as the one of a running hold.
    double playbackSpeed = 1.0;

    static SpeedMenuSlice of(const PlayerUiState &s) { return {s.playbackSpeed}; }
    bool operator==(const SpeedMenuSlice &) const = default;
};

struct EnhanceMenuSlice {
    // QML reads the mode as its name; C++ keeps, compares and hashes the enum.
    Q_GADGET
    Q_PROPERTY(QString enhanceMode READ enhanceModeName FINAL)
public:
    EnhanceMode enhanceMode = EnhanceMode::Off;

    // The namespace must be spelled out: the member of the same name hides the free function, and
    // an unqualified call would not compile.
    QString enhanceModeName() const { return tavik::enhanceModeName(enhanceMode); }
    static EnhanceMenuSlice of(const PlayerUiState &s) { return {s.enhanceMode}; }
    bool operator==(const EnhanceMenuSlice &) const = default;
};

struct SettingsMenuSlice {
    // The decode mode also reaches QML as a name, while introSkip is passed as a whole value.
    Q_GADGET
    Q_PROPERTY(tavik::IntroSkipSetting introSkip MEMBER introSkip FINAL)
    Q_PROPERTY(QString decodeMode READ decodeModeName FINAL)
    Q_PROPERTY(bool decodeGuideAvailable MEMBER decodeGuideAvailable FINAL)
    Q_PROPERTY(bool decodeGuideDismissed MEMBER decodeGuideDismissed FINAL)
public:
    IntroSkipSetting introSkip;
    VideoDecodeMode decodeMode = VideoDecodeMode::Auto;
    bool decodeGuideAvailable = false;
    bool decodeGuideDismissed = false;

    QString decodeModeName() const { return videoDecodeModeName(decodeMode); }
    static SettingsMenuSlice of(const PlayerUiState &s);
    // Relies on IntroSkipSetting being comparable; without that, this operator would be deleted.
    bool operator==(const SettingsMenuSlice &) const = default;
};

struct VolumeSlice {
    Q_GADGET
    Q_PROPERTY(double volume MEMBER volume FINAL)
public:
    double volume = 75.0;

    static VolumeSlice of(const PlayerUiState &s) { return {s.volume}; }
    bool operator==(const VolumeSlice &) const = default;
};

struct FullscreenSlice {
    Q_GADGET
    Q_PROPERTY(bool fullscreen MEMBER fullscreen FINAL)
public:
    bool fullscreen = false;

    static FullscreenSlice of(const PlayerUiState &s) { return {s.fullscreen}; }
    bool operator==(const FullscreenSlice &) const = default;
};

// Declared in the namespace of the slices, where Qt's hashed containers find them through the
// argument's type. A new slice needs its own overload before it can be a key.
size_t qHash(const DanmakuLayerSlice &s, size_t seed = 0);
size_t qHash(const DecodeGuideSlice &s, size_t seed = 0);
size_t qHash(const DanmakuBarSlice &s, size_t seed = 0);
size_t qHash(const QualityMenuSlice &s, size_t seed = 0);
size_t qHash(const SpeedMenuSlice &s, size_t seed = 0);
size_t qHash(const EnhanceMenuSlice &s, size_t seed = 0);
size_t qHash(const SettingsMenuSlice &s, size_t seed = 0);
size_t qHash(const VolumeSlice &s, size_t seed = 0);
size_t qHash(const FullscreenSlice &s, size_t seed = 0);

} // namespace tavik

// Placed outside the namespace and after the full definitions, as the macro specialises a global
// Qt template; it lets a QVariant carry each slice.
Q_DECLARE_METATYPE(tavik::DanmakuLayerSlice)
Q_DECLARE_METATYPE(tavik::DecodeGuideSlice)
Q_DECLARE_METATYPE(tavik::DanmakuBarSlice)
Q_DECLARE_METATYPE(tavik::QualityMenuSlice)
Q_DECLARE_METATYPE(tavik::SpeedMenuSlice)
Q_DECLARE_METATYPE(tavik::EnhanceMenuSlice)
Q_DECLARE_METATYPE(tavik::SettingsMenuSlice)
Q_DECLARE_METATYPE(tavik::VolumeSlice)
Q_DECLARE_METATYPE(tavik::FullscreenSlice)
