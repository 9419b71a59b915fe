#pragma once

#include "Catalog.h"
#include "Json.h"
#include "Payload.h"
#include "ServiceState.h"

#include <map>
#include <string>

namespace devservice {

class MediaServer;

struct CommandContext {
    const Catalog &catalog;
    ServiceState &state; // only for commands registered as stateful (the caller holds its lock)
    MediaServer &media;
    const std::string &command;
};

// The data of an ok reply; a discarded value means an ok reply without "data".
using CommandHandler = Json (*)(CommandContext &, const Payload &);

struct CommandSpec {
    CommandHandler handler = nullptr;
    bool stateful = true;
};

using CommandTable = std::map<std::string, CommandSpec>;

// Every command of the service, by name.
const CommandTable &commandTable();

void addAppCommands(CommandTable &table);
void addAuthCommands(CommandTable &table);
void addCatalogCommands(CommandTable &table);
void addVideoCommands(CommandTable &table);
void addUserCommands(CommandTable &table);
void addDanmakuCommands(CommandTable &table);

inline Json noData() { return Json(Json::value_t::discarded); }

} // namespace devservice
