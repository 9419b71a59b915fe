/*
 * Filters repeated save failures through two independent memories: the last logged text and a told
 * flag.
 */
#include "settings/SaveFailureNotice.h"

#include "log/AppLog.h"

namespace tavik {

SaveFailureNotice &SaveFailureNotice::instance()
{
    static SaveFailureNotice *notice = new SaveFailureNotice;
    return *notice;
}

QString SaveFailureNotice::message() { return QStringLiteral("设置保存失败，更改可能不会保留"); }

void SaveFailureNotice::report(const AppError &error)
{
    const QString text = error.toString();
    if (text != m_lastLogged) {
        m_lastLogged = text;
        writeAppLog(QStringLiteral("SETTINGS save.failed error=") + text);
    }
    if (m_told)
        return;
    // Set before the signal, so a directly connected slot that reports again cannot raise it
    // twice.
    m_told = true;
    emit firstFailure();
}

void SaveFailureNotice::resetForTest()
{
    m_told = false;
    m_lastLogged.clear();
}

} // namespace tavik
