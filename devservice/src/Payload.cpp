/*
 * Reads typed members of a command's payload and answers a missing required member, or one of the
 * wrong type, with a CommandError naming command, member and expected form. The readers find a
 * member through member() and fail through reject(), which does not return, so code after a check
 * can rely on the type.
 */
#include "Payload.h"

#include <cctype>

namespace devservice {

// The pointer refers into the payload and lasts only as long as it. A member holding JSON null is
// found, so the optional readers reject it instead of treating it as absent.
const Json *Payload::member(const char *key) const
{
    const auto it = m_payload.find(key);
    return it == m_payload.end() ? nullptr : &*it;
}

void Payload::reject(const char *key, const char *expected) const
{
    throw CommandError("参数错误", m_command + ": payload." + key + " 应为" + expected);
}

std::string Payload::text(const char *key) const
{
    const Json *v = member(key);
    if (!v || !v->is_string())
        reject(key, "文本");
    return v->get<std::string>();
}

std::optional<std::string> Payload::optText(const char *key) const
{
    const Json *v = member(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        reject(key, "文本");
    return v->get<std::string>();
}

std::string Payload::decimalText(const char *key) const
{
    const std::string t = text(key);
    if (t.empty())
        reject(key, "十进制数字文本");
    for (char c : t) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            reject(key, "十进制数字文本");
    }
    return t;
}

int64_t Payload::decimalInteger(const char *key) const
{
    const std::string t = decimalText(key);
    // Every 18-digit number fits in 64 bits, so stoll cannot overflow; leading zeros count towards
    // the limit.
    if (t.size() > 18)
        reject(key, "不超过 18 位的十进制数字文本");
    return std::stoll(t);
}

int64_t Payload::integer(const char *key) const
{
    const Json *v = member(key);
    if (!v || !(v->is_number_integer() || v->is_number_unsigned()))
        reject(key, "整数");
    return v->get<int64_t>();
}

std::optional<int64_t> Payload::optInteger(const char *key) const
{
    if (!has(key))
        return std::nullopt;
    return integer(key);
}

bool Payload::flag(const char *key) const
{
    const Json *v = member(key);
    if (!v || !v->is_boolean())
        reject(key, "布尔值");
    return v->get<bool>();
}

// The number 42 and the text " 42 " both give "42".
std::string Payload::id(const char *key) const
{
    const Json *v = member(key);
    if (v && (v->is_number_integer() || v->is_number_unsigned()))
        return std::to_string(v->get<int64_t>());
    if (v && v->is_string() && !trim(v->get<std::string>()).empty())
        return trim(v->get<std::string>());
    reject(key, "整数或非空文本");
}

} // namespace devservice
