/*
 * Turns a failure into text for the viewer and builds the help paragraph of a failed load from it.
 * For an AppError, describeError first takes the cleaned message, then the cleaned detail when the
 * message is empty or the bridge's generic one. Other exceptions, and an AppError that gives
 * nothing, go through the plain text path. All these routes end in trimErrorText, which prefers a
 * JSON "message" and otherwise cuts a JSON tail. No state is kept between calls.
 */
#include "ErrorText.h"

#include "JsonReaders.h"

namespace tavik {

namespace {

constexpr qsizetype kHelpTextLimit = 120;

bool isLowerAscii(QChar c)
{
    return c >= u'a' && c <= u'z';
}

bool isNameChar(QChar c)
{
    return isLowerAscii(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

QString textFormOf(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        return app->toString();
    return QString::fromUtf8(error.what());
}

QString describePlainText(QString text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return trimErrorText(text);
}

} // namespace

// "user.login: failed" gives 12, the index of "failed". "error: x" gives 0, since one name without
// a dot is ordinary prose, and so does a capital at the start of a part.
qsizetype commandPrefixLength(QStringView s)
{
    qsizetype i = 0;
    int segments = 0;
    // One name, then one or more ".name" parts, then ":".
    while (true) {
        if (segments > 0) {
            if (i >= s.size() || s[i] != u'.')
                break;
            ++i;
        }
        if (i >= s.size() || !isLowerAscii(s[i]))
            return 0;
        ++i;
        while (i < s.size() && isNameChar(s[i]))
            ++i;
        ++segments;
    }
    if (segments < 2 || i >= s.size() || s[i] != u':')
        return 0;
    ++i;
    while (i < s.size() && isUnicodeSpace(s[i].unicode()))
        ++i;
    return i;
}

// A bracket counts only after white space, so "list[0]" is left alone. The start of the run is
// returned, so cutting there drops the blanks too: for "failed: {}" it is 7.
qsizetype jsonTailPosition(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size()) {
        if (!isUnicodeSpace(s[i].unicode())) {
            ++i;
            continue;
        }
        const qsizetype runStart = i;
        while (i < s.size() && isUnicodeSpace(s[i].unicode()))
            ++i;
        if (i < s.size() && (s[i] == u'{' || s[i] == u'['))
            return runStart;
    }
    return -1;
}

QString removeTrailingColon(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isUnicodeSpace(text[end - 1].unicode()))
        --end;
    // The white space skipped above is dropped only together with a colon; without one the text
    // comes back unchanged.
    if (end > 0 && (text[end - 1] == u':' || text[end - 1] == u'：'))
        return text.left(end - 1);
    return text;
}

QString extractJsonMessage(const QString &text)
{
    const QString s = trimText(text);
    if (!s.startsWith(u'{'))
        return {};
    const Json parsed = parseJsonText(s.toStdString());
    // Text that does not decode gives a discarded value, which is not an object either, so this
    // test covers both cases.
    if (!parsed.is_object())
        return {};
    const Json &message = jsonMember(parsed, "message");
    if (message.is_null())
        return {};
    return trimText(jsonTextForm(message));
}

QString trimErrorText(const QString &text)
{
    const QString s = trimText(text);
    QString json = extractJsonMessage(s);
    if (!json.isEmpty())
        return json;
    const qsizetype cut = jsonTailPosition(s);
    // The trimmed text cannot start with white space, so a tail that is found begins at 1 or later
    // and -1 means there is none.
    if (cut <= 0)
        return s;
    return trimText(removeTrailingColon(s.left(cut)));
}

QString cleanErrorDetail(const QString &detail)
{
    // The prefix is matched from index 0, so leading white space would hide it; describeAppError
    // trims the detail before passing it.
    const qsizetype prefix = commandPrefixLength(detail);
    const QString p = trimText(detail.mid(prefix));
    QString json = extractJsonMessage(p);
    if (!json.isEmpty())
        return json;
    return trimErrorText(p);
}

QString describeAppError(const AppError &error)
{
    QString m = trimErrorText(error.message());
    if (!m.isEmpty() && m != kBridgeRequestFailedMessage)
        return m;
    if (!error.detail())
        return m;
    const QString d = trimText(*error.detail());
    if (d.isEmpty())
        return m;
    QString c = cleanErrorDetail(d);
    // A detail that cleans down to nothing must not replace the message, even the generic one.
    return c.isEmpty() ? m : c;
}

QString describeError(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppError *>(&error)) {
        QString r = describeAppError(*app);
        if (!r.isEmpty())
            return r;
    }
    return describePlainText(textFormOf(error));
}

QString describeError(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        // Rethrowing is how the type behind the pointer becomes known; what is not a
        // std::exception has no text to read and gets a fixed one.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return describeError(e);
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

QString buildErrorHelpTextFor(const QString &described)
{
    QString s = trimText(described);
    if (s.isEmpty() || s == kBridgeRequestFailedMessage)
        return kErrorHelpAdvice;
    // The limit counts UTF-16 units, so the result is at most 120 units plus the three dots. An
    // index equal to the limit is valid here because the text is longer.
    if (s.size() > kHelpTextLimit) {
        qsizetype keep = kHelpTextLimit;
        // Never leave half of a surrogate pair at the cut.
        if (s[keep - 1].isHighSurrogate() && s[keep].isLowSurrogate())
            --keep;
        s = s.left(keep) + QStringLiteral("...");
    }
    return kErrorHelpAdvice + QStringLiteral("\n\n错误信息：") + s;
}

QString buildErrorHelpText(const std::exception &error)
{
    return buildErrorHelpTextFor(describeError(error));
}

QString buildErrorHelpText(const std::exception_ptr &error)
{
    return buildErrorHelpTextFor(describeError(error));
}

} // namespace tavik
