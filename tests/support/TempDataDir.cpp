#include "TempDataDir.h"

#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <chrono>

namespace tavik::test {

TempDataDir::TempDataDir()
    : m_previous(qgetenv("LOCALAPPDATA")), m_hadPrevious(qEnvironmentVariableIsSet("LOCALAPPDATA"))
{
    qputenv("LOCALAPPDATA", QFile::encodeName(m_dir.path()));
}

TempDataDir::~TempDataDir()
{
    // A settings save queued by this test resolves the file's path when its
    // turn comes; once the variable points elsewhere it would land in the
    // next test's folder.
    SettingsStore::instance().drain(std::chrono::seconds(10));
    if (m_hadPrevious)
        qputenv("LOCALAPPDATA", m_previous);
    else
        qunsetenv("LOCALAPPDATA");
}

QByteArray TempDataDir::read(const QString &name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TempDataDir::lines(const QString &name) const
{
    QStringList out = QString::fromUtf8(read(name)).split(QLatin1Char('\n'));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

void TempDataDir::write(const QString &name, const QByteArray &bytes) const
{
    QDir().mkpath(dataDir());
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace tavik::test
