/*
 * Holds the helpers the commands share: forgiving reads of JSON values, page arithmetic, time
 * formatting, placeholder replacement and hashing. They keep no state between calls. firstText and
 * firstInt treat unusable values as absent and move on to the next key. The made-up data rests on
 * hashText and mix64, so a change to either one alters the generated ids, counts and texts.
 */
#include "Json.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace devservice {

std::string dumpCompact(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Null, arrays and objects give empty text, which firstText takes as missing.
std::string scalarText(const Json &v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<int64_t>());
    if (v.is_number_unsigned())
        return std::to_string(v.get<uint64_t>());
    if (v.is_number_float() || v.is_boolean())
        return v.dump();
    return {};
}

} // namespace

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::pair<size_t, size_t> pageRange(size_t count, int64_t page, int64_t limit)
{
    if (page < 1 || limit < 1)
        return {count, count};
    const uint64_t pagesBefore = static_cast<uint64_t>(page - 1);
    const uint64_t size = static_cast<uint64_t>(limit);
    // Comparing by division first means the product below can't exceed count or overflow. With 45
    // items and a limit of 20, page 3 gives 40 to 45, and page 4 has 3 pages before it, more than
    // 2, so its range is empty.
    if (pagesBefore > count / size)
        return {count, count};
    const size_t first = static_cast<size_t>(pagesBefore * size);
    return {std::min(first, count), std::min<uint64_t>(count, first + size)};
}

std::string firstText(const Json &object, std::initializer_list<const char *> keys)
{
    if (!object.is_object())
        return {};
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it == object.end())
            continue;
        std::string t = trim(scalarText(*it));
        if (!t.empty())
            return t;
    }
    return {};
}

// Zero stands for "nothing usable", so a stored 0 also falls through to the next key. Text that
// isn't a number or doesn't fit counts as 0 too: {"a":"x","b":"12"} read with a and b gives 12.
int64_t firstInt(const Json &object, std::initializer_list<const char *> keys)
{
    if (!object.is_object())
        return 0;
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it == object.end())
            continue;
        int64_t v = 0;
        if (it->is_number_integer() || it->is_number_unsigned())
            v = it->get<int64_t>();
        else if (it->is_number_float())
            v = static_cast<int64_t>(it->get<double>());
        else if (it->is_string()) {
            try {
                v = std::stoll(trim(it->get<std::string>()));
            } catch (...) {
                v = 0;
            }
        }
        if (v != 0)
            return v;
    }
    return 0;
}

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string formatLocalTime(int64_t ms)
{
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // Uses the time zone of the process, and the reentrant call avoids a buffer shared between
    // threads.
    localtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void substitutePlaceholders(Json &value, const std::vector<std::pair<std::string, std::string>> &names)
{
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        if (s.find("${") == std::string::npos)
            return;
        for (const auto &[name, replacement] : names) {
            const std::string token = "${" + name + "}";
            // The search resumes behind the inserted text, so a replacement that contains its own
            // token can't loop forever.
            for (auto pos = s.find(token); pos != std::string::npos; pos = s.find(token, pos + replacement.size()))
                s.replace(pos, token.size(), replacement);
        }
        value = s;
    } else if (value.is_structured()) {
        // Walks values at any depth; the names of object members are left as they are.
        for (auto &item : value)
            substitutePlaceholders(item, names);
    }
}

// Spreads nearby inputs such as seed + 0 and seed + 1 into unrelated bits, so callers can shift
// one result to draw several values from it. The arithmetic relies on unsigned wrap-around.
uint64_t mix64(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t hashText(const std::string &text)
{
    uint64_t h = 1469598103934665603ull;
    // Reading bytes as unsigned keeps UTF-8 text from being sign-extended, which would make the
    // hash depend on the platform's char type.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return mix64(h);
}

} // namespace devservice
