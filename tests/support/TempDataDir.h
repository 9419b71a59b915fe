#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tavik::test {

// A private data folder for one test: sets "LOCALAPPDATA" to it and restores
// the previous value when it goes.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();

    QString base() const { return m_dir.path(); }
    // The program's data directory inside it.
    QString dataDir() const { return m_dir.path() + QStringLiteral("/tavik-rust"); }
    QString file(const QString &name) const { return dataDir() + QLatin1Char('/') + name; }
    QByteArray read(const QString &name) const;
    QStringList lines(const QString &name) const;
    void write(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

} // namespace tavik::test
