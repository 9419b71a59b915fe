/*
 * Registers two bundled icon fonts with the application and hands out their family names to C++
 * and QML. Each font sits behind a function-local static, so whichever call needs it first adds it
 * and later ones reuse the result. As this goes through QFontDatabase, the GUI application object
 * has to exist by then.
 */
#include "IconFonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QResource>

namespace tavik {

namespace {
Q_LOGGING_CATEGORY(lcIconFonts, "tavik.watch.fonts", QtWarningMsg)

struct LoadedFont {
    QString family;
    bool shipped = false;
};

// A font stored uncompressed among the program's resources is handed over
// where it lies (adding it by its path would copy the whole file into memory,
// for as long as the program runs); any other is added by its path.
int addFontFile(const QString &path)
{
    const QResource resource(path);
    // Compressed data is not a readable font as it lies, so only uncompressed resources take the
    // direct route.
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data()) {
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size()));
    }
    return QFontDatabase::addApplicationFont(path);
}

LoadedFont addFont(const QString &path, const QString &knownFamily)
{
    const int id = addFontFile(path);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    // Covers both a rejected file, whose id is negative, and one that yields no family.
    if (families.isEmpty()) {
        qCWarning(lcIconFonts) << "icon font not added:" << path;
        return {knownFamily, false};
    }
    return {families.first(), true};
}

const LoadedFont &material()
{
    // A failure is remembered as well: the fallback name stays for the whole run, with one warning
    // and no retry.
    static const LoadedFont font = addFont(QStringLiteral(":/tavik/assets/fonts/material-icons/MaterialIcons-Regular.ttf"),
                                           QStringLiteral("Material Icons"));
    return font;
}

const LoadedFont &lucide()
{
    static const LoadedFont font =
        addFont(QStringLiteral(":/tavik/assets/fonts/lucide/lucide.ttf"), QStringLiteral("lucide"));
    return font;
}
} // namespace

IconFonts *IconFonts::create(QQmlEngine *, QJSEngine *)
{
    static IconFonts *fonts = new IconFonts;
    // The one instance is shared by all callers, so no QML engine may delete it.
    QQmlEngine::setObjectOwnership(fonts, QQmlEngine::CppOwnership);
    return fonts;
}

void IconFonts::load()
{
    material();
    lucide();
}

QString IconFonts::materialFamily() { return material().family; }

QString IconFonts::lucideFamily() { return lucide().family; }

bool IconFonts::shipped() { return material().shipped && lucide().shipped; }

QString IconFonts::materialGlyph(uint codePoint, const QString &fallback)
{
    const QFontMetrics metrics{QFont(material().family)};
    if (!metrics.inFontUcs4(codePoint))
        return fallback;
    const char32_t ucs4[] = {char32_t(codePoint)};
    // Converting from UCS-4 also handles code points above U+FFFF, which take two QChars.
    return QString::fromUcs4(ucs4, 1);
}

} // namespace tavik
