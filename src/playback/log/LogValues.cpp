/*
 * Turns flags, times, reals and stacks into text for single log lines.
 */
#include "playback/log/LogValues.h"

#include "startup/ErrorHooks.h"

#include <QLocale>
#include <cmath>

namespace tavik {

QString logFlag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

qint64 wholeMs(std::chrono::microseconds time)
{
    // duration_cast drops the fraction toward zero: 1999 µs gives 1 ms.
    return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

QString logReal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 75 prints as "75" and gains ".0"; exponent forms, infinities and NaN stay as they are.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString logStack() { return captureStackText().replace(QLatin1Char('\n'), QStringLiteral(" | ")); }

} // namespace tavik
