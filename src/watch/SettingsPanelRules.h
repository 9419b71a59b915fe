#pragma once

#include "PlayerUiTypes.h"
#include "settings/PlayerPreferences.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// What the player's settings panel shows and reports, built from its slice:
// the intro-skip changes of each control, the seconds a committed field
// holds, the decoding grid and the menu's tooltip.
class SettingsPanelRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The switch set to `on`: a length of 0 becomes 90.
    Q_INVOKABLE static tavik::IntroSkipSetting toggled(int seconds, bool on);
    // The stepper's minus (-10) and plus (+10): skipping goes on.
    Q_INVOKABLE static tavik::IntroSkipSetting stepped(int seconds, int delta);
    // A length chosen (a preset, the committed field): skipping goes on.
    Q_INVOKABLE static tavik::IntroSkipSetting chosen(int seconds);
    // What a keystroke in the field makes of its text: its number within
    // 1..600, or -1 for no number or the length in force.
    Q_INVOKABLE static int typedSeconds(const QString &text, int current);
    // The length a committed field holds: its number within 0..600, 90 for
    // no number and for 0.
    Q_INVOKABLE static int committedSeconds(const QString &text);
    Q_INVOKABLE static QVariantList presets() { return {60, 90, 120}; }

    // Four rows of two modes, each a map with mode (its name) and label.
    Q_INVOKABLE static QVariantList decodeModeRows();
    Q_INVOKABLE static QString settingsTooltip(bool decodeGuideAvailable);
};

} // namespace tavik
