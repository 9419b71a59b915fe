/*
 * Decides whether a request text is a well-formed envelope and, if so, splits it into its parts.
 * checkEnvelope runs its tests in a fixed order, from parsing through compactness and member order
 * to the single values, and returns at the first failure with a problem text. The command is
 * copied out right after parsing, so a refusal can still name it. The order test compares
 * iteration order with kMembers, so it depends on a Json type that keeps members as they were
 * written.
 */
#include "Envelope.h"

#include <cstring>

namespace devservice {

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything that isn't a hex digit, the string terminator included.
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Finds the first spot where the text is not in the client's compact form:
// whitespace between tokens, or a non-ASCII character written as \u escape.
std::string compactProblem(const char *text)
{
    // The text has already been accepted by the parser, so quotes are balanced and tracking them
    // is enough to tell whitespace inside a string from whitespace between tokens.
    bool inString = false;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                if (text[i + 1] == 'u') {
                    int value = 0;
                    for (int k = 2; k < 6; ++k) {
                        // A terminator counts as a bad digit, so the loop stops there and doesn't
                        // read past the end.
                        const int h = hexValue(text[i + k]);
                        if (h < 0)
                            return {}; // the parser reports the broken escape
                        value = value * 16 + h;
                    }
                    if (value >= 0x80)
                        return "non-ASCII character escaped as \\u" + std::string(text + i + 2, 4) + " at offset "
                            + std::to_string(i) + " (must be raw UTF-8)";
                    // Moves from the backslash to the last hex digit; the loop's own step then
                    // leaves the escape.
                    i += 5;
                } else if (text[i + 1] != '\0') {
                    // Skips the escaped character, or else the quote in \" would be taken for the
                    // end of the string.
                    ++i;
                }
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            return "envelope is not compact: whitespace at offset " + std::to_string(i);
        }
    }
    return {};
}

const char *const kMembers[] = {"request_id", "command", "payload", "protocol_version"};

} // namespace

// Accepts "app-catalog-1700000000000-1" and refuses "app-catalog-17-01", whose counter starts with
// a zero. The whole text must be used up, so trailing characters fail as well.
bool isValidRequestId(const std::string &id)
{
    // <word>-catalog-<decimal ms>-<counter from 1>
    size_t i = 0;
    if (i >= id.size() || !isLower(id[i]))
        return false;
    while (i < id.size() && (isLower(id[i]) || isDigit(id[i])))
        ++i;
    static const std::string infix = "-catalog-";
    // i is at most the size here, which compare allows; a remainder shorter than the infix simply
    // doesn't match.
    if (id.compare(i, infix.size(), infix) != 0)
        return false;
    i += infix.size();
    const size_t msStart = i;
    while (i < id.size() && isDigit(id[i]))
        ++i;
    if (i == msStart || i >= id.size() || id[i] != '-')
        return false;
    ++i;
    if (i >= id.size() || id[i] == '0')
        return false;
    while (i < id.size() && isDigit(id[i]))
        ++i;
    return i == id.size();
}

// "video.danmaku" passes with two parts, while "video" has too few and "video." ends in a dot with
// nothing after it.
bool isValidCommandName(const std::string &command)
{
    // area.point[.more], each part [a-z][a-z0-9_]*
    size_t parts = 0;
    size_t i = 0;
    while (i < command.size()) {
        if (!isLower(command[i]))
            return false;
        while (i < command.size() && (isLower(command[i]) || isDigit(command[i]) || command[i] == '_'))
            ++i;
        ++parts;
        if (i == command.size())
            break;
        if (command[i] != '.')
            return false;
        ++i;
        if (i == command.size())
            return false;
    }
    return parts >= 2;
}

EnvelopeCheck checkEnvelope(const char *text, uint32_t protocolVersion)
{
    EnvelopeCheck out;
    if (text == nullptr) {
        out.problem = "request text is a null pointer";
        return out;
    }
    // The parsed object keeps one entry per name, so duplicates show only by counting key events
    // during parsing: {"a":1,"a":2} gives two events but a size of 1. Depth 1 leaves out the keys
    // inside the payload.
    int topLevelKeys = 0;
    Json parsed;
    try {
        parsed = Json::parse(text, text + std::strlen(text),
            [&topLevelKeys](int depth, Json::parse_event_t event, Json &) {
                if (event == Json::parse_event_t::key && depth == 1)
                    ++topLevelKeys;
                return true;
            });
    } catch (const std::exception &e) {
        out.problem = std::string("request is not valid JSON: ") + e.what();
        return out;
    }
    // Done before the stricter tests so that out.command is filled even when one of them refuses
    // the request.
    if (parsed.is_object()) {
        const auto it = parsed.find("command");
        if (it != parsed.end() && it->is_string())
            out.command = it->get<std::string>();
    }
    if (const std::string problem = compactProblem(text); !problem.empty()) {
        out.problem = problem;
        return out;
    }
    if (!parsed.is_object()) {
        out.problem = std::string("envelope must be a JSON object, got ") + parsed.type_name();
        return out;
    }
    if (topLevelKeys != static_cast<int>(parsed.size())) {
        out.problem = "envelope has duplicate members";
        return out;
    }
    std::string order;
    for (const auto &item : parsed.items())
        order += (order.empty() ? "" : ",") + item.key();
    // The size test comes first and also keeps k within the four entries of kMembers.
    bool sameOrder = parsed.size() == 4;
    size_t k = 0;
    for (const auto &item : parsed.items()) {
        if (!sameOrder)
            break;
        sameOrder = item.key() == kMembers[k++];
    }
    if (!sameOrder) {
        out.problem = "envelope members must be request_id,command,payload,protocol_version in that order; got " + order;
        return out;
    }
    // From here on the four members are known to exist, so operator[] finds them and doesn't
    // insert nulls.
    const Json &rid = parsed["request_id"];
    if (!rid.is_string() || !isValidRequestId(rid.get<std::string>())) {
        out.problem = "request_id must look like <word>-catalog-<ms>-<n>; got " + dumpCompact(rid);
        return out;
    }
    const Json &cmd = parsed["command"];
    if (!cmd.is_string() || !isValidCommandName(cmd.get<std::string>())) {
        out.problem = "command must be a dotted lower-case name; got " + dumpCompact(cmd);
        return out;
    }
    if (!parsed["payload"].is_object()) {
        out.problem = std::string("payload must be a JSON object, got ") + parsed["payload"].type_name();
        return out;
    }
    const Json &version = parsed["protocol_version"];
    // A float is refused even when it equals the version, so 1.0 doesn't pass for 1.
    const bool versionOk = (version.is_number_unsigned() || version.is_number_integer())
        && version.get<int64_t>() == static_cast<int64_t>(protocolVersion);
    if (!versionOk) {
        out.problem = "protocol_version must be the integer " + std::to_string(protocolVersion) + "; got "
            + dumpCompact(version);
        return out;
    }
    Envelope env;
    env.requestId = rid.get<std::string>();
    env.command = cmd.get<std::string>();
    // The payload is moved out, not copied, so parsed must not be used for it afterwards. The
    // envelope is set only on this path, which lets callers test it to tell success from refusal.
    env.payload = std::move(parsed["payload"]);
    out.envelope = std::move(env);
    return out;
}

} // namespace devservice
