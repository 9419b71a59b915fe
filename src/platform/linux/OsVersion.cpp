#include "platform/OsVersion.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace tavik::platform {

QString osVersionText()
{
    // A release such as "22.04.3" keeps only "22.04": a dotted triple stands
    // for a Windows build number to the compatibility test.
    static const QRegularExpression triple(QStringLiteral("(\\d+\\.\\d+)(?:\\.\\d+)+"));
    QString name = QSysInfo::prettyProductName();
    name.replace(triple, QStringLiteral("\\1"));
    return QStringLiteral("Linux ") + name;
}

} // namespace tavik::platform
