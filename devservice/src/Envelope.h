#pragma once

#include "Json.h"

#include <optional>
#include <string>

namespace devservice {

struct Envelope {
    std::string requestId;
    std::string command;
    Json payload;
};

struct EnvelopeCheck {
    std::optional<Envelope> envelope; // set when the request is well formed
    std::string command;              // the command when it could be read, even from a bad envelope
    std::string problem;              // why the request was refused
};

// Checks a request the way the real service does before it looks at the
// command: compact JSON, the four members in their order, the request-id form
// "<word>-catalog-<ms>-<n>", a dotted command, an object payload and the
// library's own protocol version.
EnvelopeCheck checkEnvelope(const char *text, uint32_t protocolVersion);

bool isValidRequestId(const std::string &id);
bool isValidCommandName(const std::string &command);

} // namespace devservice
