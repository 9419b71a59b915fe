#include "bridge/BridgeProtocol.h"

#include "bridge/ServiceLibrary.h"
#include "error/AppError.h"
#include "models/ErrorText.h"
#include "models/JsonReaders.h"
#include "startup/ErrorHooks.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace tavik::bridge {

namespace {

const QString kCatalogFailed = QStringLiteral("Rust catalog 请求失败");

// Position of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t invalidUtf8At(std::string_view text)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return i;
        }
        if (i + length > size)
            return i;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return i;
        for (std::size_t k = 2; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

// The parser's message without the text it had read last: a malformed reply
// may carry a token or a password, and this text ends up in error details.
std::string parseErrorText(const nlohmann::ordered_json::parse_error &error)
{
    std::string text = error.what();
    const std::size_t cut = text.find("; last read:");
    if (cut != std::string::npos)
        text.erase(cut);
    return text;
}

std::int64_t epochMillisNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<QString> nonEmpty(QString text)
{
    text = trimText(std::move(text));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString versionTextOrDefault(const QString &version)
{
    const QString trimmed = trimText(version);
    return trimmed.isEmpty() ? QStringLiteral("0.0.0") : trimmed;
}

std::string makeRequestId(std::int64_t epochMs, std::int64_t counter)
{
    std::string id(kRequestIdPrefix);
    id += std::to_string(epochMs);
    id += '-';
    id += std::to_string(counter);
    return id;
}

std::string buildRequestEnvelope(const std::string &requestId, const QString &command,
                                 const nlohmann::ordered_json &payload, std::uint32_t protocolVersion)
{
    // Written by hand rather than through a JSON object so that the payload
    // is not copied; the request id holds only ASCII letters, digits and "-".
    const std::string commandText = nlohmann::ordered_json(command.toStdString()).dump();
    const std::string payloadText = payload.dump();
    std::string out;
    out.reserve(requestId.size() + commandText.size() + payloadText.size() + 80);
    out += R"({"request_id":")";
    out += requestId;
    out += R"(","command":)";
    out += commandText;
    out += R"(,"payload":)";
    out += payloadText;
    out += R"(,"protocol_version":)";
    out += std::to_string(protocolVersion);
    out += '}';
    return out;
}

nlohmann::ordered_json readCommandReply(std::string_view text)
{
    const std::size_t bad = invalidUtf8At(text);
    if (bad != std::string_view::npos)
        throw std::runtime_error("reply is not valid UTF-8 (byte " + std::to_string(bad) + ")");
    // Reading and writing nested values recurses: a reply nested without end
    // would take the worker's stack.
    if (!jsonTextDepthWithin(text))
        throw std::runtime_error("reply nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    nlohmann::ordered_json reply;
    try {
        reply = nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::ordered_json::parse_error &error) {
        throw std::runtime_error(parseErrorText(error));
    }
    if (!reply.is_object())
        throw AppError(QStringLiteral("Rust bridge 响应不是 JSON 对象"));

    const auto ok = reply.find("ok");
    if (ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) {
        const auto error = reply.find("error");
        if (error == reply.end() || !error->is_object())
            throw AppError(kCatalogFailed);
        const QString messageText = readText(jsonMember(*error, "message"), kCatalogFailed);
        const QString detailText = readText(jsonMember(*error, "detail"));
        throw AppError(messageText, detailText.isEmpty() ? std::nullopt : std::optional<QString>(detailText));
    }
    const auto data = reply.find("data");
    if (data == reply.end())
        return nullptr;
    return std::move(*data);
}

nlohmann::ordered_json executeCommand(NativeService &service, const QString &command,
                                      const nlohmann::ordered_json &payload)
{
    service.requestCounter += 1;
    std::string request = buildRequestEnvelope(makeRequestId(epochMillisNow(), service.requestCounter),
                                               command, payload, service.protocolVersion());
    // Looked up before the call so that a reply can always be handed back.
    const ServiceBindings::StringFreeFn freeString = service.bindings.stringFree();
    char *reply = service.handleCommandJson(request.c_str());

    // Whatever happens below: first our request text, then the reply text.
    struct Release {
        std::string &request;
        char *reply;
        ServiceBindings::StringFreeFn freeString;
        ~Release()
        {
            std::string().swap(request);
            if (reply) {
                try {
                    freeString(reply);
                } catch (...) {
                    // Nothing sensible is left to do with a reply the library
                    // cannot take back.
                }
            }
        }
    } release{request, reply, freeString};

    if (!reply)
        throw AppError(QStringLiteral("Rust bridge 返回空指针"));
    return readCommandReply(std::string_view(reply, std::strlen(reply)));
}

WorkerFailure errorToMap(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppError &appError) {
        return {appError.message(), appError.detail() ? nonEmpty(*appError.detail()) : std::nullopt};
    } catch (...) {
        return {kBridgeRequestFailedMessage, nonEmpty(errorText(std::current_exception()))};
    }
}

} // namespace tavik::bridge
