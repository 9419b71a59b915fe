/*
 * Rewrites a JavaScript pattern, character by character, into one that means the same to Qt's
 * engine. A single pass tracks whether it stands inside a character class, because white space and
 * letters are spelled differently there. Case folding is written into the pattern text itself, so
 * the compiled expression carries no case option.
 */
#include "danmaku/match/EcmaRegex.h"

namespace tavik {

namespace {

// The members of JavaScript's "\s", for use inside a character class. "\v"
// means a whole class in PCRE, so the vertical tab is spelled out.
constexpr auto kSpaceMembers =
    "\\t\\n\\x{0b}\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}";

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Expects an ASCII letter, as the callers check: anything outside a..z is taken for upper case and
// moved up by 32.
QChar otherCase(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : QChar(c.unicode() + 32);
}

} // namespace

QString ecmaPatternForQt(const QString &pattern, bool ignoreCase)
{
    const QString space = QString::fromLatin1(kSpaceMembers);
    QString out;
    out.reserve(pattern.size() * 2);
    bool inClass = false;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        // An escape is consumed as a pair, so an escaped bracket or dollar never opens or closes a
        // class or becomes an end anchor. A lone backslash at the very end is copied as it is.
        if (c == u'\\' && i + 1 < n) {
            const QChar e = pattern[++i];
            if (e == u's')
                out += inClass ? space : u'[' + space + u']';
            else if (e == u'S' && !inClass)
                out += QStringLiteral("[^") + space + u']';
            else
                out += u'\\' + QString(e);
            continue;
        }
        if (inClass) {
            if (c == u']') {
                inClass = false;
                out += c;
            } else if (ignoreCase && isAsciiLetter(c) && i + 2 < n && pattern[i + 1] == u'-'
                       && isAsciiLetter(pattern[i + 2])) {
                // A range is doubled as a whole: "a-z" becomes "a-zA-Z". Taken letter by letter it
                // would turn into "aA-zZ", which is another set.
                const QChar last = pattern[i + 2];
                out += c + QString(u'-') + last + otherCase(c) + u'-' + otherCase(last);
                i += 2;
            } else if (ignoreCase && isAsciiLetter(c)) {
                out += c + QString(otherCase(c));
            } else {
                out += c;
            }
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            if (i + 1 < n && pattern[i + 1] == u'^')
                out += pattern[++i];
        } else if (c == u'$') {
            // A plain "$" in PCRE also matches before a final line break.
            out += QStringLiteral("\\z");
        } else if (ignoreCase && isAsciiLetter(c)) {
            // Qt's own case option folds by Unicode, where "k" also matches the Kelvin sign;
            // "[kK]" does not.
            out += u'[' + QString(c) + otherCase(c) + u']';
        } else {
            out += c;
        }
    }
    return out;
}

QRegularExpression ecmaRegex(const QString &pattern, bool ignoreCase)
{
    QRegularExpression re(ecmaPatternForQt(pattern, ignoreCase));
    // Compiles right away instead of leaving it to the engine's later use.
    re.optimize();
    return re;
}

} // namespace tavik
