#pragma once

#include "bridge/BridgeClient.h"
#include "services/AuthService.h"
#include "services/AppService.h"
#include "services/CatalogService.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tavik::test {

// The stand-in service behind a bridge of the test's own, with a scenario
// (JSON text of its "commands" object, "{}" for the plain catalogue) and a
// journal of what it was asked.
class StandInService {
public:
    explicit StandInService(const QString &commandsJson = QStringLiteral("{}"));
    ~StandInService();

    static bool isBuilt();
    CatalogService &catalog() { return *m_catalog; }
    AuthService &auth() { return *m_auth; }
    AppService &app() { return *m_app; }

    // Requests of one command so far.
    int requests(const QString &command) const;
    // Every request so far, in order: the command, a blank and its payload
    // as compact JSON.
    QStringList journal() const;
    // The same with the wall time (ms since the epoch) each reached the service.
    QList<std::pair<qint64, QString>> timedJournal() const;
    // Picture fetches whose path starts with `prefix`.
    int pictureHits(const QString &prefix) const;

private:
    QTemporaryDir m_dir;
    QString m_journal;
    std::unique_ptr<BridgeClient> m_client;
    std::unique_ptr<CatalogService> m_catalog;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<AppService> m_app;
};

} // namespace tavik::test
