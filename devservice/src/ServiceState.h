#pragma once

#include "Json.h"

#include <map>
#include <string>
#include <vector>

namespace devservice {

class Catalog;

struct AccountState {
    std::string userId;
    std::string email;
    std::string password;
    Json profile = Json::object(); // user_name, pic_url, sex, birthday, created_at
    Json vips = Json::array();
    std::vector<Json> history;   // newest first
    std::vector<Json> favorites; // newest first
    std::vector<Json> records;   // newest first
};

struct QrTicketState {
    int polls = 0;
    bool cancelled = false;
    bool confirmed = false;
    int64_t createdMs = 0;
};

struct OrderState {
    Json plan;
    std::string email;
    int polls = 0;
    bool paid = false;
};

// What one service object remembers between commands: who is signed in, the
// viewer's lists, and the QR-login, e-mail code and payment flows in progress.
struct ServiceState {
    explicit ServiceState(const Catalog &catalog);

    std::map<std::string, AccountState> accounts; // by e-mail, lower case
    std::string signedIn;                          // e-mail of the signed-in viewer, empty when signed out
    std::string loginType;
    std::string accessToken;
    std::map<std::string, int> codeSends; // e-mail → codes sent
    std::map<std::string, std::string> captchaAnswers;
    size_t captchaTurn = 0;
    std::map<std::string, QrTicketState> qrTickets;
    std::map<std::string, OrderState> orders;
    std::map<std::string, std::vector<Json>> postedComments; // per title, newest first
    Json hostConfig;
    int64_t sequence = 0;
    int64_t nextUserId = 20001;

    AccountState *current();
    AccountState &requireSignedIn(const std::string &command);
    void signIn(const std::string &email, const std::string &type);
    std::string nextId(const std::string &prefix);
};

std::string lowerAscii(std::string text);

} // namespace devservice
