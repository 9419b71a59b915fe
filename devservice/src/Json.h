#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace devservice {

using Json = nlohmann::ordered_json;

// A command the service refuses: becomes {"ok": false, "error": {...}}.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(std::string message, std::string detail = {})
        : std::runtime_error(message), m_message(std::move(message)), m_detail(std::move(detail))
    {
    }
    const std::string &message() const { return m_message; }
    const std::string &detail() const { return m_detail; }

private:
    std::string m_message;
    std::string m_detail;
};

// Serialises a reply the way the real service does: compact, UTF-8 unescaped.
std::string dumpCompact(const Json &value);

// The text form of a scalar member (numbers in decimal, texts as they are);
// the first non-empty one among the keys wins. Used on the service's own
// rows, which carry the same fields under different names.
std::string firstText(const Json &object, std::initializer_list<const char *> keys);
int64_t firstInt(const Json &object, std::initializer_list<const char *> keys);

std::string trim(const std::string &s);

// The slice [first, last) of a list of count rows for a page (from 1) of limit rows.
std::pair<size_t, size_t> pageRange(size_t count, int64_t page, int64_t limit);

int64_t nowMs();
// Local time as "YYYY-MM-DD HH:MM:SS".
std::string formatLocalTime(int64_t ms);

// Replaces every "${NAME}" of the given names inside the strings of a value.
void substitutePlaceholders(Json &value, const std::vector<std::pair<std::string, std::string>> &names);

// Deterministic 64-bit mixing for the procedural data.
uint64_t mix64(uint64_t x);
uint64_t hashText(const std::string &text);

} // namespace devservice
