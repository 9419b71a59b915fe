/*
 * Keeps the toast as a value and updates it the way PlayerUiState is updated: applyChange copies
 * the state, overwrites the given fields and returns the copy, leaving the original for
 * comparison.
 */
#pragma once

#include "playback/ui/ErrorChange.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

namespace tavik {

// The player's status message, its error and the resume offer.
struct ToastState {
    Q_GADGET
    Q_PROPERTY(QString message MEMBER message FINAL)
    Q_PROPERTY(bool hasError READ hasError FINAL)
    Q_PROPERTY(QString error READ errorText FINAL)
    Q_PROPERTY(bool resumePromptVisible MEMBER resumePromptVisible FINAL)
    Q_PROPERTY(int resumeSeconds MEMBER resumeSeconds FINAL)
public:
    QString message = QStringLiteral("正在获取播放源...");
    // Absent and empty differ: with an empty string hasError is true though errorText is empty.
    std::optional<QString> error;
    bool resumePromptVisible = false;
    int resumeSeconds = 0;

    bool hasError() const { return error.has_value(); }
    QString errorText() const { return error.value_or(QString()); }

    bool operator==(const ToastState &) const = default;
};

// Absent fields keep their value; an error change with no value clears it.
struct ToastChange {
    std::optional<QString> message;
    std::optional<ErrorChange> error;
    std::optional<bool> resumePromptVisible;
    std::optional<int> resumeSeconds;
};

// With only resumeSeconds = 90 given on a default state, the result holds 90 while
// resumePromptVisible stays false; showing the offer takes its own field.
inline ToastState applyChange(const ToastState &state, const ToastChange &change)
{
    ToastState next = state;
    if (change.message)
        next.message = *change.message;
    if (change.error)
        next.error = change.error->value;
    if (change.resumePromptVisible)
        next.resumePromptVisible = *change.resumePromptVisible;
    if (change.resumeSeconds)
        next.resumeSeconds = *change.resumeSeconds;
    return next;
}

} // namespace tavik

Q_DECLARE_METATYPE(tavik::ToastState)
