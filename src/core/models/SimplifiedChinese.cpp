#include "SimplifiedChinese.h"

#include "SimplifiedChineseTable.inc"

namespace tavik {

namespace {

static_assert(sizeof(kTraditionalCharacters) == sizeof(kSimplifiedCharacters),
              "the two texts of the table must be parallel");

qsizetype firstConverted(const QString &text, const SimplifiedChineseTable &table)
{
    // Surrogate units are never in the table, so walking by UTF-16 units
    // leaves every pair (one code point) untouched, exactly as a walk by code
    // points would.
    const QChar *data = text.constData();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        if (table.contains(data[i].unicode()))
            return i;
    }
    return -1;
}

void convertFrom(QString &text, qsizetype start, const SimplifiedChineseTable &table)
{
    QChar *data = text.data();
    for (qsizetype i = start, n = text.size(); i < n; ++i)
        data[i] = QChar(static_cast<char16_t>(table.map(data[i].unicode())));
}

} // namespace

SimplifiedChineseTable::SimplifiedChineseTable()
{
    constexpr size_t count = sizeof(kTraditionalCharacters) / sizeof(char16_t) - 1;
    for (size_t i = 0; i < count; ++i) {
        const char16_t from = kTraditionalCharacters[i];
        const char16_t to = kSimplifiedCharacters[i];
        if (from == to || m_to[from] != 0)
            continue; // the first pair of a character wins; self-pairs change nothing
        m_to[from] = to;
        ++m_size;
    }
}

const SimplifiedChineseTable &SimplifiedChineseTable::instance()
{
    static const SimplifiedChineseTable table;
    return table;
}

QString toSimplifiedChinese(const QString &text)
{
    if (text.isEmpty())
        return text;
    const auto &table = simplifiedChineseTable();
    const qsizetype start = firstConverted(text, table);
    if (start < 0)
        return text;
    QString result = text;
    convertFrom(result, start, table);
    return result;
}

QString toSimplifiedChinese(QString &&text)
{
    if (text.isEmpty())
        return std::move(text);
    const auto &table = simplifiedChineseTable();
    const qsizetype start = firstConverted(text, table);
    if (start >= 0)
        convertFrom(text, start, table);
    return std::move(text);
}

} // namespace tavik
