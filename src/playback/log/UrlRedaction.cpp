/*
 * Strips user information, queries and fragments from addresses before they are logged.
 * redactUrl() takes a text that is one address: it rebuilds it from QUrl's parts when it parses,
 * and otherwise edits the raw text. redactUrlsInText() finds the http and https addresses inside
 * longer text and passes each to redactUrl(), copying the rest unchanged. The redactedErrorText()
 * overloads bring an error to text and send it through that scan.
 */
#include "playback/log/UrlRedaction.h"

#include "error/AppError.h"

#include <QUrl>

namespace tavik {

namespace {

const QLatin1String kQueryMarker("?<redacted>");
const QLatin1String kFragmentMarker("#<redacted>");

// Where the authority of a URI reference begins and ends (RFC 3986's generic
// split): after an optional "scheme:", a "//" starts it and the first of
// "/", "?" or "#" ends it. Begin is -1 when there is none.
struct AuthoritySpan {
    qsizetype begin = -1;
    qsizetype end = -1;
};

AuthoritySpan findAuthority(const QString &text)
{
    qsizetype i = 0;
    const qsizetype schemeEnd = text.indexOf(QLatin1Char(':'));
    if (schemeEnd > 0) {
        bool isScheme = true;
        // A colon after "/", "?" or "#" belongs to a later part: in "//h:80/a" it introduces the
        // port, so no scheme is skipped.
        for (qsizetype k = 0; k < schemeEnd && isScheme; ++k) {
            const QChar c = text.at(k);
            isScheme = c != QLatin1Char('/') && c != QLatin1Char('?') && c != QLatin1Char('#');
        }
        if (isScheme)
            i = schemeEnd + 1;
    }
    if (!text.mid(i, 2).startsWith(QLatin1String("//")))
        return {};
    AuthoritySpan span{i + 2, text.size()};
    for (qsizetype k = span.begin; k < text.size(); ++k) {
        const QChar c = text.at(k);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            span.end = k;
            break;
        }
    }
    return span;
}

// Only the wanted parts are copied, so user information vanishes by omission. The caller must have
// found an authority, because "//" is written unconditionally.
QString rebuildParsed(const QUrl &url)
{
    QString out;
    if (!url.scheme().isEmpty())
        out += url.scheme() + QLatin1Char(':');
    out += QLatin1String("//");
    const QString host = url.host(QUrl::FullyEncoded);
    // QUrl returns an IPv6 host without brackets; "::1" needs them back or its colons would run
    // into the port.
    if (host.contains(QLatin1Char(':')))
        out += QLatin1Char('[') + host + QLatin1Char(']');
    else
        out += host;
    if (url.port() >= 0)
        out += QLatin1Char(':') + QString::number(url.port());
    out += url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        out += kQueryMarker;
    if (url.hasFragment())
        out += kFragmentMarker;
    return out;
}

// An address that does not parse keeps its text up to the query or fragment;
// user information in its authority is dropped all the same.
QString redactUnparsed(const QString &text, const AuthoritySpan &authority)
{
    const qsizetype query = text.indexOf(QLatin1Char('?'));
    const qsizetype fragment = text.indexOf(QLatin1Char('#'));
    QString out = text;
    if (query >= 0 || fragment >= 0) {
        const qsizetype cut = query < 0 ? fragment : fragment < 0 ? query : std::min(query, fragment);
        out.truncate(cut);
    }
    if (authority.begin >= 0) {
        const qsizetype end = std::min(authority.end, out.size());
        // Takes the last "@" inside the authority, so a password that itself contains "@" goes
        // whole. In "//u:p@h:x/a?k" the authority spans 2 to 9 and the "@" is at 5: four
        // characters go, leaving "//h:x/a" before the marker is added.
        const qsizetype at = out.lastIndexOf(QLatin1Char('@'), end - 1);
        if (at >= authority.begin)
            out.remove(authority.begin, at + 1 - authority.begin);
    }
    if (query >= 0)
        out += kQueryMarker;
    if (fragment >= 0)
        out += kFragmentMarker;
    return out;
}

// Other punctuation, such as a comma or closing parenthesis, stays part of the address.
bool isAddressEnd(QChar c)
{
    return c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"')
           || c == QLatin1Char('\'');
}

// Length of "http://" or "https://" at `i`, 0 when neither starts there.
qsizetype schemePrefixAt(const QString &text, qsizetype i)
{
    static const QLatin1String http("http://");
    static const QLatin1String https("https://");
    if (QStringView(text).mid(i).startsWith(http))
        return http.size();
    if (QStringView(text).mid(i).startsWith(https))
        return https.size();
    return 0;
}

} // namespace

QString redactUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString(QLatin1String(""));
    const AuthoritySpan authority = findAuthority(trimmed);
    // Without an authority, rebuildParsed() would add a "//" that the text never had.
    if (authority.begin >= 0) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (url.isValid())
            return rebuildParsed(url);
    }
    // Nothing to cut: a plain name or path comes back trimmed but otherwise unchanged.
    if (authority.begin < 0 && !trimmed.contains(QLatin1Char('?'))
        && !trimmed.contains(QLatin1Char('#')))
        return trimmed;
    return redactUnparsed(trimmed, authority);
}

QString redactUrlsInText(const QString &text)
{
    QString out;
    // Everything before `copied` is already in `out`; the text from there to the next address is
    // still owed.
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype prefix = schemePrefixAt(text, i);
        if (prefix == 0) {
            ++i;
            continue;
        }
        qsizetype end = i + prefix;
        while (end < text.size() && !isAddressEnd(text.at(end)))
            ++end;
        if (end == i + prefix) {
            ++i;
            continue;
        }
        // An address redacted before ends at its marker's "<": its marker
        // stays as it is, so redacting a text twice changes nothing.
        static const QString marker = QStringLiteral("<redacted>");
        const QChar last = text.at(end - 1);
        const bool marked =
            (last == QLatin1Char('?') || last == QLatin1Char('#')) && QStringView(text).mid(end).startsWith(marker);
        out += QStringView(text).mid(copied, i - copied);
        if (marked) {
            // The "?" or "#" is held back from redactUrl(), which would otherwise add a second
            // marker. A "#<redacted>" that follows a marked query is then copied as plain text.
            out += redactUrl(text.mid(i, end - 1 - i)) + last + marker;
            end += marker.size();
        } else {
            out += redactUrl(text.mid(i, end - i));
        }
        copied = i = end;
    }
    // A found address moves `copied` past its prefix, so zero means there was none.
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

QString redactedErrorText(const QString &errorText) { return redactUrlsInText(errorText); }

QString redactedErrorText(const std::exception &error)
{
    // An AppError is logged by its own toString() instead of what().
    if (const auto *appError = dynamic_cast<const AppError *>(&error))
        return redactUrlsInText(appError->toString());
    return redactUrlsInText(QString::fromUtf8(error.what()));
}

QString redactedErrorText(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined, so it gives an empty text.
    if (!error)
        return QString();
    try {
        // Rethrowing is how the type behind the pointer is found; anything not derived from
        // std::exception gets a fixed text.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return redactedErrorText(e);
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace tavik
