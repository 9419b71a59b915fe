#pragma once

#include "InstallerDownload.h"
#include "InstallerSignature.h"
#include "UpdateInfo.h"

#include <QObject>
#include <functional>
#include <optional>

namespace tavik {

// The program's one installer download. A second start while one runs joins
// it, so a reopened update dialog shows the running download's progress
// instead of writing the same file twice.
class UpdateDownloadJob : public QObject {
    Q_OBJECT
public:
    static UpdateDownloadJob &instance();

    bool downloading() const { return m_downloading; }
    qint64 received() const { return m_received; }
    std::optional<qint64> total() const { return m_total; }
    QString error() const { return m_error; }

    // Downloads, verifies and starts the installer; false when one is
    // already running (the caller then follows that one).
    bool start(UpdateInfo info);

    // How the download and launch are done; tests hand in their own.
    struct Steps {
        std::function<QCoro::Task<QString>(UpdateInfo, DownloadProgress)> download;
        std::function<QCoro::Task<>(QString)> launch;
    };
    void setSteps(Steps steps) { m_steps = std::move(steps); }
    void resetForTest();

signals:
    void changed();
    // The installer has been started.
    void launched();

private:
    UpdateDownloadJob();
    QCoro::Task<> run(UpdateInfo info);

    Steps m_steps;
    bool m_downloading = false;
    qint64 m_received = 0;
    std::optional<qint64> m_total;
    QString m_error;
};

} // namespace tavik
