#include "settings/SettingsFile.h"

#include "error/AppError.h"
#include "log/AppDataDirectory.h"
#include "log/AppLog.h"
#include "models/JsonReaders.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavik {

namespace {

const QString kFileName = QStringLiteral("player_settings.json");

QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

// Writes `bytes` as the whole new content of `path` without ever exposing a
// partial file, and without writing through a link planted in its place.
// Returns the failure, or empty.
QString replaceFileContent(const QString &path, const QByteArray &bytes)
{
    if (!platform::makePrivateDirs(folderOf(path)))
        return QStringLiteral("cannot create folder %1").arg(folderOf(path));
    return platform::replaceFileAtomically(path, bytes);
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
        // Before this run writes anything: every temporary file of ours there
        // is now a leftover of a run killed while saving.
        removeLeftoverTemporaries(path);
        migrateLegacySettings(path);
    }
    return path;
}

void SettingsFile::removeLeftoverTemporaries(const QString &target)
{
    const int removed = platform::removeLeftoverTemporaries(target);
    if (removed > 0)
        writeAppLog(QStringLiteral("SETTINGS tempFiles.removed count=%1").arg(removed));
}

void SettingsFile::migrateLegacySettings(const QString &target)
{
    try {
        // A link in the file's place counts as a file: it is never replaced
        // by the copy.
        if (platform::entryExists(target))
            return;
        const QString legacy = m_legacyOverride.isEmpty() ? legacySettingsPath() : m_legacyOverride;
        if (legacy == target)
            return;
        const platform::BoundedRead source = platform::readRegularFile(legacy, kMaxSettingsFileBytes);
        if (source.outcome != platform::BoundedRead::Outcome::Read)
            return;
        // Copied through the same atomic replace as every write, so a kill
        // during the copy cannot leave a truncated settings file.
        replaceFileContent(target, source.bytes);
    } catch (...) {
        // The copy is a convenience; it is not tried again in this run.
    }
}

SettingsObject SettingsFile::read()
{
    const QString path = resolve();
    const platform::BoundedRead file = platform::readRegularFile(path, kMaxSettingsFileBytes);
    switch (file.outcome) {
    case platform::BoundedRead::Outcome::Missing:
        return SettingsObject::object();
    case platform::BoundedRead::Outcome::NotRegularFile:
    case platform::BoundedRead::Outcome::Failed:
        throw settingsError(QStringLiteral("设置文件无法读取"), file.error);
    case platform::BoundedRead::Outcome::TooLarge:
        throw malformed(QStringLiteral("larger than %1 bytes").arg(kMaxSettingsFileBytes));
    case platform::BoundedRead::Outcome::Read:
        break;
    }
    const QByteArray &bytes = file.bytes;
    if (trimText(QString::fromUtf8(bytes)).isEmpty())
        return SettingsObject::object();
    // The parser and every copy of the object recurse once per level.
    if (!jsonTextDepthWithin(std::string_view(bytes.constData(), size_t(bytes.size())), kMaxJsonDepth))
        throw malformed(QStringLiteral("nested deeper than %1 levels").arg(kMaxJsonDepth));

    SettingsObject parsed;
    try {
        parsed = SettingsObject::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const nlohmann::json::exception &e) {
        // The parser quotes the text it stopped in, which can be the rest of
        // a large file; the start of it says enough.
        throw malformed(QString::fromUtf8(e.what()).left(200));
    }
    m_malformedLogged = false;
    if (!parsed.is_object())
        return SettingsObject::object();
    return parsed;
}

AppError SettingsFile::malformed(const QString &reason)
{
    // A broken file is left for the viewer to repair; one line per breakage
    // is enough, every load and save runs into it again.
    if (!m_malformedLogged.exchange(true))
        writeAppLog(QStringLiteral("SETTINGS file.invalidJson kept=true error=") + reason);
    return settingsError(QStringLiteral("设置文件格式错误，未作修改"), reason);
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
