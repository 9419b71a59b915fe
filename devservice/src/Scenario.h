#pragma once

#include "Json.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace devservice {

struct ScenarioStep {
    enum class Kind { Catalogue, Data, Error, Reply, Raw, NullReply, Throw };
    int delayMs = 0;
    Kind kind = Kind::Catalogue;
    Json value;      // Data, Error, Reply
    std::string raw; // Raw (also the decoded raw_hex), Throw
};

// Scripted replies per command, taken in order; see README.md for the format.
class Scenario {
public:
    // Throws std::runtime_error naming what is wrong with the file.
    static std::unique_ptr<Scenario> load(const std::string &path,
        const std::vector<std::pair<std::string, std::string>> &placeholders);
    static std::unique_ptr<Scenario> fromJson(Json document,
        const std::vector<std::pair<std::string, std::string>> &placeholders);

    std::optional<ScenarioStep> next(const std::string &command);

private:
    std::mutex m_mutex;
    std::map<std::string, std::deque<ScenarioStep>> m_steps;
};

} // namespace devservice
