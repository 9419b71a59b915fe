/*
 * Picks the first wanted text family that is installed, and names the icon family.
 */
#include "ThemeFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace tavik {

QString ThemeFonts::textFamily()
{
    // Worked out on the first call and kept, so fonts installed later go unnoticed. QFontDatabase
    // needs the QGuiApplication to exist by then.
    static const QString family = [] {
        const QStringList wanted{QStringLiteral("HarmonyOS Sans SC"), QStringLiteral("Microsoft YaHei"),
                                 QStringLiteral("Microsoft YaHei UI"), QStringLiteral("SimHei"),
                                 QStringLiteral("SimSun"), QStringLiteral("Arial Unicode MS")};
        const QStringList installed = QFontDatabase::families();
        for (const QString &name : wanted)
            if (installed.contains(name))
                return name;
        return QStringLiteral("Noto Sans CJK SC");
    }();
    return family;
}

QString ThemeFonts::iconFamily() { return QStringLiteral("Material Icons"); }

} // namespace tavik
