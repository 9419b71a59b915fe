#pragma once

#include "error/AppError.h"
#include "services/CommandTransport.h"

#include <QString>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace tavik::test {

// A transport that writes down every command with its compact payload text
// and answers from a script: per command a queue of replies or failures,
// else the default reply. Replies arrive after a turn of the event loop, as
// the bridge's do.
class RecordingTransport {
public:
    struct Sent {
        QString command;
        QString payload; // compact JSON
    };
    using Step = std::variant<BridgeReply, AppError>;

    RecordingTransport() : m_state(std::make_shared<State>()) {}

    CommandTransport transport() const;

    void reply(const QString &command, Json data) { m_state->steps[command].push_back(BridgeReply(std::move(data))); }
    void replyComments(const QString &command, DanmakuCommentList comments)
    {
        m_state->steps[command].push_back(BridgeReply(std::move(comments)));
    }
    void fail(const QString &command, AppError error) { m_state->steps[command].push_back(std::move(error)); }
    void setDefaultReply(Json data) { m_state->defaultReply = std::move(data); }

    const std::vector<Sent> &sent() const { return m_state->sent; }
    // How many requests of `command` were sent.
    int count(const QString &command) const
    {
        return int(std::count_if(m_state->sent.begin(), m_state->sent.end(),
                                 [&command](const Sent &s) { return s.command == command; }));
    }
    void clear() { m_state->sent.clear(); m_state->steps.clear(); }

private:
    struct State {
        std::vector<Sent> sent;
        std::map<QString, std::deque<Step>> steps;
        Json defaultReply = Json::object();
    };
    static QCoro::Task<BridgeReply> answer(std::shared_ptr<State> state, QString command, Json payload);

    std::shared_ptr<State> m_state;
};

} // namespace tavik::test
