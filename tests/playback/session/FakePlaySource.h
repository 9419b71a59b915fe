#pragma once

#include "playback/session/SessionContext.h"

#include <QString>
#include <memory>

namespace tavik::test {

// The service's play sources for the session tests: each resolution waits
// until the test releases it, then answers with `url` or fails with an error
// whose detail holds a signed address.
struct PlaySourceScript {
    QString url = QStringLiteral("https://cdn.example.test/ep1.m3u8?sign=SECRET");
    bool fail = false;
    int started = 0;
    QStringList requestedParts;

    void release();
    bool waiting() const;

    struct Gates;
    std::shared_ptr<Gates> gates;
};

PlaySourceResolver heldResolver(std::shared_ptr<PlaySourceScript> script);

// Resolves `request` and gives the default quality's address.
QCoro::Task<QString> resolveDefaultUrl(PlaySourceResolver resolver, PlayRequest request);

} // namespace tavik::test
