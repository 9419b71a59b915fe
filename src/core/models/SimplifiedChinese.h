#pragma once

#include <QString>

#include <array>

// Traditional to simplified Chinese, character by character, for every
// bullet-comment and discussion-comment text.
namespace tavik {

class SimplifiedChineseTable {
public:
    // The traditional character's simplified form, or the character itself.
    char32_t map(char32_t codePoint) const
    {
        return codePoint < m_to.size() && m_to[codePoint] ? m_to[codePoint] : codePoint;
    }
    bool contains(char32_t codePoint) const { return codePoint < m_to.size() && m_to[codePoint] != 0; }
    int size() const { return m_size; }

    // Built once, on first use, then only read (safe from any thread).
    static const SimplifiedChineseTable &instance();

private:
    SimplifiedChineseTable();
    // Every pair lies in the Basic Multilingual Plane outside the surrogate
    // range, so one slot per UTF-16 unit covers them all.
    std::array<char16_t, 0x10000> m_to{};
    int m_size = 0;
};

inline const SimplifiedChineseTable &simplifiedChineseTable()
{
    return SimplifiedChineseTable::instance();
}

// The text with every table character replaced. When nothing changes the
// given text comes back as it is (shared, not copied).
QString toSimplifiedChinese(const QString &text);
// The same, converting in place when the text is not shared.
QString toSimplifiedChinese(QString &&text);

} // namespace tavik
