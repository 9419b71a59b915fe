#include "playback/session/FailureText.h"

#include <QRegularExpression>

namespace tavik {

namespace {
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}
} // namespace

QString stripUrlsForMatching(const QString &text)
{
    static const QRegularExpression address(QStringLiteral(R"(https?://[^\s<>"']+)"));
    QString out = text;
    return out.replace(address, QStringLiteral(" "));
}

bool isOpenFailureText(const QString &text)
{
    const QString lower = text.toLower();
    if (!containsAny(lower, {"failed to open", "cannot open", "could not open"}))
        return false;
    const QString stripped = stripUrlsForMatching(lower);
    if (containsAny(stripped, {"decoder", "codec", "hwdec", "vo/", "gpu", "d3d", "dxgi", "render"}))
        return false;
    return !stripped.contains(QLatin1String("audio"));
}

} // namespace tavik
