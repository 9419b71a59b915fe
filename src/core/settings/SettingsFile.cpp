#include "settings/SettingsFile.h"

#include "error/AppError.h"
#include "log/AppDataDirectory.h"
#include "log/AppLog.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tavik {

namespace {

const QString kFileName = QStringLiteral("player_settings.json");

QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

// Writes `bytes` as the whole new content of `path` without ever exposing a
// partial file: QSaveFile writes a temporary file in the same folder, syncs it
// to disk and renames it over the target. Returns the failure, or empty.
QString replaceFileContent(const QString &path, const QByteArray &bytes)
{
    if (!platform::makePrivateDirs(folderOf(path)))
        return QStringLiteral("cannot create folder %1").arg(folderOf(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

AppError settingsError(const QString &message, const QString &reason)
{
    return AppError(message, kFileName + QStringLiteral(": ") + reason);
}

} // namespace

QString settingsFilePath() { return appDataFile(kFileName); }

QString legacySettingsPath()
{
    QString dir;
    if (!platform::executablePath().trimmed().isEmpty())
        dir = platform::executableDir();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    return QDir(dir).absoluteFilePath(kFileName);
}

SettingsFile &SettingsFile::instance()
{
    // Used by worker threads until the process ends; never destroyed.
    static SettingsFile *file = new SettingsFile;
    return *file;
}

QString SettingsFile::resolve()
{
    const QString path = settingsFilePath();
    std::lock_guard lock(m_resolveMutex);
    if (!m_legacyChecked) {
        m_legacyChecked = true;
        migrateLegacySettings(path);
    }
    return path;
}

void SettingsFile::migrateLegacySettings(const QString &target)
{
    try {
        if (QFileInfo::exists(target))
            return;
        const QString legacy = m_legacyOverride.isEmpty() ? legacySettingsPath() : m_legacyOverride;
        if (legacy == target)
            return;
        QFile source(legacy);
        if (!QFileInfo(legacy).isFile() || !source.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = source.readAll();
        if (source.error() != QFileDevice::NoError)
            return;
        // Copied through the same atomic replace as every write, so a kill
        // during the copy cannot leave a truncated settings file.
        replaceFileContent(target, bytes);
    } catch (...) {
        // The copy is a convenience; it is not tried again in this run.
    }
}

SettingsObject SettingsFile::read()
{
    const QString path = resolve();
    QFile file(path);
    // Opened first and asked about only when that fails: a separate look
    // before the open has been seen to miss the file while a save renames
    // its new version into place.
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path))
            return SettingsObject::object();
        throw settingsError(QStringLiteral("设置文件无法读取"), file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw settingsError(QStringLiteral("设置文件无法读取"), file.errorString());
    if (QString::fromUtf8(bytes).trimmed().isEmpty())
        return SettingsObject::object();

    SettingsObject parsed;
    try {
        parsed = SettingsObject::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const nlohmann::json::exception &e) {
        // The parser quotes the text it stopped in, which can be the rest of
        // a large file; the start of it says enough.
        const QString reason = QString::fromUtf8(e.what()).left(200);
        // A broken file is left for the viewer to repair; one line per
        // breakage is enough, every load and save runs into it again.
        if (!m_malformedLogged.exchange(true))
            writeAppLog(QStringLiteral("SETTINGS file.invalidJson kept=true error=") + reason);
        throw settingsError(QStringLiteral("设置文件格式错误，未作修改"), reason);
    }
    m_malformedLogged = false;
    return parsed.is_object() ? parsed : SettingsObject::object();
}

void SettingsFile::write(const SettingsObject &settings)
{
    const QString path = resolve();
    const QString failure = replaceFileContent(path, serialize(settings));
    if (!failure.isEmpty())
        throw settingsError(QStringLiteral("设置保存失败"), failure);
}

QByteArray SettingsFile::serialize(const SettingsObject &settings)
{
    // nlohmann writes reals in their shortest round-trip form and keeps a
    // ".0" on whole values (75.0, 1e+20), which is the file's format.
    const std::string text =
        settings.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

void SettingsFile::resetForTest()
{
    std::lock_guard lock(m_resolveMutex);
    m_legacyChecked = false;
    m_malformedLogged = false;
}

void SettingsFile::setLegacyPathForTest(const QString &path)
{
    std::lock_guard lock(m_resolveMutex);
    m_legacyOverride = path;
}

} // namespace tavik
