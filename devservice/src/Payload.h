#pragma once

#include "Json.h"

#include <optional>
#include <string>

namespace devservice {

// Typed access to a command's payload. The service checks the member types the
// client is meant to send, so a payload built the wrong way fails loudly with
// the member and the expected form in the error detail.
class Payload {
public:
    Payload(std::string command, const Json &payload) : m_command(std::move(command)), m_payload(payload) {}

    const Json &raw() const { return m_payload; }
    bool has(const char *key) const { return m_payload.contains(key); }
    const Json *member(const char *key) const;

    std::string text(const char *key) const;                    // a JSON string
    std::optional<std::string> optText(const char *key) const;  // a JSON string when present
    std::string decimalText(const char *key) const;             // a string of decimal digits
    int64_t decimalInteger(const char *key) const;              // its value
    int64_t integer(const char *key) const;                     // a JSON integer
    std::optional<int64_t> optInteger(const char *key) const;
    bool flag(const char *key) const;                           // a JSON boolean
    // An id sent either as an integer or as a non-empty text; its text form.
    std::string id(const char *key) const;

    [[noreturn]] void reject(const char *key, const char *expected) const;

private:
    std::string m_command;
    const Json &m_payload;
};

} // namespace devservice
