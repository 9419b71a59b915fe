// libFuzzer entry for the settings file reader: any bytes in
// "player_settings.json" either read as an object or fail as AppError, and
// what is read survives the file's own format unchanged.
#include "error/AppError.h"
#include "../support/FuzzCheck.h"
#include "settings/SettingsFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdlib.h>

using namespace tavik;
using tavik::fuzz::check;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char folder[] = "/tmp/tavik-fuzz-settings-XXXXXX";
    check(::mkdtemp(folder) != nullptr, "scratch folder");
    ::setenv("LOCALAPPDATA", folder, 1);
    SettingsFile::instance().setLegacyPathForTest(QString::fromLatin1(folder) + QStringLiteral("/none.json"));
    QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        QFile file(settingsFilePath());
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "settings file writable");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    SettingsObject settings;
    try {
        settings = SettingsFile::instance().read();
    } catch (const AppError &) {
        return 0;
    }
    check(settings.is_object(), "read gives an object");
    check(size <= std::size_t(kMaxSettingsFileBytes), "larger files are refused");
    // Every reader of a preference takes whatever the file holds.
    readPlayerSettings(settings);
    parseIntroSkip(settingsMember(settings, "introSkip"));
    // A save writes the object in the file's format; reading that back gives
    // the same object.
    const QByteArray text = SettingsFile::serialize(settings);
    const SettingsObject again = SettingsObject::parse(text.constData(), text.constData() + text.size());
    check(again == settings, "the file's format keeps what was read");
    return 0;
}
