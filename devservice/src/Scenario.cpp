/*
 * Turns a JSON script into one queue of prepared replies per command and hands them out one at a
 * time. load() parses the file for fromJson(), which fills in placeholders and has readStep()
 * check and convert each step, so a malformed script fails on loading instead of midway through a
 * run. next() consumes the queues under the mutex, so concurrent callers get different steps.
 */
#include "Scenario.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace devservice {

namespace {

// Turns digit pairs into bytes, in either case and with spaces between them: "41 4a" gives "AJ".
// Other whitespace is refused like any character that is not a digit.
std::string decodeHex(const std::string &hex, const std::string &where)
{
    auto nibble = [&](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw std::runtime_error(where + ": raw_hex holds a character that is not hexadecimal");
    };
    std::string digits;
    for (char c : hex) {
        if (c != ' ')
            digits += c;
    }
    // Counted after the spaces are gone, so spacing does not affect the check.
    if (digits.size() % 2 != 0)
        throw std::runtime_error(where + ": raw_hex needs an even number of digits");
    std::string bytes;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes += static_cast<char>(nibble(digits[i]) * 16 + nibble(digits[i + 1]));
    // A NUL would end the text early wherever it is read as a C string.
    if (bytes.find('\0') != std::string::npos)
        throw std::runtime_error(where + ": raw_hex must not contain a NUL byte");
    return bytes;
}

// A step without a reply key keeps the kind Catalogue, so {"delay_ms": 500} only delays the normal
// answer.
ScenarioStep readStep(const Json &step, const std::string &where)
{
    if (!step.is_object())
        throw std::runtime_error(where + ": a step must be an object");
    ScenarioStep out;
    if (const auto it = step.find("delay_ms"); it != step.end()) {
        if (!it->is_number_integer() && !it->is_number_unsigned())
            throw std::runtime_error(where + ": delay_ms must be an integer");
        // A negative delay becomes 0.
        out.delayMs = std::max<int64_t>(0, it->get<int64_t>());
    }
    // Counts the reply keys found. A later key overwrites an earlier one's result, but the check
    // at the end then refuses the step.
    int kinds = 0;
    if (const auto it = step.find("data"); it != step.end()) {
        out.kind = ScenarioStep::Kind::Data;
        out.value = *it;
        ++kinds;
    }
    if (const auto it = step.find("error"); it != step.end()) {
        out.kind = ScenarioStep::Kind::Error;
        out.value = *it;
        ++kinds;
    }
    if (const auto it = step.find("reply"); it != step.end()) {
        out.kind = ScenarioStep::Kind::Reply;
        out.value = *it;
        ++kinds;
    }
    if (const auto it = step.find("raw"); it != step.end()) {
        if (!it->is_string())
            throw std::runtime_error(where + ": raw must be a text");
        out.kind = ScenarioStep::Kind::Raw;
        out.raw = it->get<std::string>();
        ++kinds;
    }
    if (const auto it = step.find("raw_hex"); it != step.end()) {
        if (!it->is_string())
            throw std::runtime_error(where + ": raw_hex must be a text");
        out.kind = ScenarioStep::Kind::Raw;
        out.raw = decodeHex(it->get<std::string>(), where);
        ++kinds;
    }
    // Only the value true counts, so "null_reply": false may stand beside another reply key.
    if (const auto it = step.find("null_reply"); it != step.end() && *it == true) {
        out.kind = ScenarioStep::Kind::NullReply;
        ++kinds;
    }
    if (const auto it = step.find("throw"); it != step.end()) {
        out.kind = ScenarioStep::Kind::Throw;
        // A value that is not a text is kept as compact JSON and becomes the exception's message.
        out.raw = it->is_string() ? it->get<std::string>() : dumpCompact(*it);
        ++kinds;
    }
    if (kinds > 1)
        throw std::runtime_error(where + ": a step takes only one of data, error, reply, raw, raw_hex, null_reply, throw");
    return out;
}

} // namespace

std::unique_ptr<Scenario> Scenario::load(const std::string &path,
    const std::vector<std::pair<std::string, std::string>> &placeholders)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read scenario file " + path);
    std::stringstream text;
    text << in.rdbuf();
    Json document;
    try {
        document = Json::parse(text.str());
    } catch (const std::exception &e) {
        // Adds the path, which the parser's own message lacks.
        throw std::runtime_error("scenario file " + path + " is not valid JSON: " + e.what());
    }
    return fromJson(std::move(document), placeholders);
}

std::unique_ptr<Scenario> Scenario::fromJson(Json document,
    const std::vector<std::pair<std::string, std::string>> &placeholders)
{
    // contains() guards the lookup, because operator[] on a non-const object would insert a
    // missing member.
    if (!document.is_object() || !document.contains("commands") || !document["commands"].is_object())
        throw std::runtime_error("scenario must be {\"commands\": {...}}");
    // Done on the whole document before steps are copied out, so data, error, reply and raw texts
    // all get their values.
    substitutePlaceholders(document, placeholders);
    auto scenario = std::make_unique<Scenario>();
    for (const auto &[command, steps] : document["commands"].items()) {
        if (!steps.is_array())
            throw std::runtime_error("scenario: steps of " + command + " must be a list");
        auto &queue = scenario->m_steps[command];
        // The position goes into error messages, as in "video.play[0]" for the first step of that
        // command.
        for (size_t i = 0; i < steps.size(); ++i)
            queue.push_back(readStep(steps[i], command + "[" + std::to_string(i) + "]"));
    }
    return scenario;
}

// Returns nothing for a command that was not scripted or whose steps are used up; the caller then
// answers it the normal way.
std::optional<ScenarioStep> Scenario::next(const std::string &command)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_steps.find(command);
    if (it == m_steps.end() || it->second.empty())
        return std::nullopt;
    // Moved out first, since pop_front() destroys the element.
    ScenarioStep step = std::move(it->second.front());
    it->second.pop_front();
    return step;
}

} // namespace devservice
