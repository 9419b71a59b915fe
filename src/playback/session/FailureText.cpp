/*
 * Sorts error messages into kinds by searching their lower-case text for fixed words. The tests
 * build on each other: isVideoStreamErrorText first rules out an open failure and then asks
 * isVideoOutputErrorText. Words match inside longer words too, so adding one can change the answer
 * for many messages.
 */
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
    // A space instead of nothing keeps the words on either side of an address from running
    // together into a new one.
    return out.replace(address, QStringLiteral(" "));
}

bool isOpenFailureText(const QString &text)
{
    const QString lower = text.toLower();
    if (!containsAny(lower, {"failed to open", "cannot open", "could not open"}))
        return false;
    // The addresses go before the exclusion words are tested; otherwise a stream whose path
    // contains "render" or "gpu" would not count as a failure to open.
    const QString stripped = stripUrlsForMatching(lower);
    if (containsAny(stripped, {"decoder", "codec", "hwdec", "vo/", "gpu", "d3d", "dxgi", "render"}))
        return false;
    return !stripped.contains(QLatin1String("audio"));
}

bool isVideoOutputErrorText(const QString &prefix, const QString &level, const QString &text)
{
    const QString joined = prefix.toLower() + QLatin1Char(' ') + level.toLower() + QLatin1Char(' ') + text.toLower();
    if (!containsAny(joined, {"error", "failed", "fail", "unsupported"}))
        return false;
    return containsAny(joined, {"d3d", "dxgi", "hwdec", "decoder", "video", "vo/", "render", "gpu"});
}

bool isVideoStreamErrorText(const QString &text)
{
    if (isOpenFailureText(text))
        return false;
    // The fixed level "error" already satisfies the first test of isVideoOutputErrorText, so the
    // video words alone decide: "decoder stalled" gives true, "network stalled" false.
    return isVideoOutputErrorText(QStringLiteral("stream"), QStringLiteral("error"), stripUrlsForMatching(text));
}

bool isAudioOutputErrorText(const QString &text)
{
    return containsAny(text.toLower(), {"audio device", "no sound", "ao/", "audio output", "failed to initialize audio",
                                        "could not open/initialize audio", "failed to initialize audio driver",
                                        "wasapi"});
}

} // namespace tavik
