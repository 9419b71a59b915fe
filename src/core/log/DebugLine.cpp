/*
 * Prints one clock-stamped line through qDebug, with noquote keeping the text unescaped.
 */
#include "log/DebugLine.h"

#include "time/Clock.h"

#include <QDebug>

namespace tavik {

void writeDebugLine(const QString &text)
{
    qDebug().noquote() << Clock::instance().now().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + text;
}

} // namespace tavik
