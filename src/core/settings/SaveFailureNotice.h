#pragma once

#include "error/AppError.h"

#include <QObject>
#include <QString>

namespace tavik {

// Failed settings saves, as the viewer and the log learn of them. A full or
// read-only data disk fails every save of the run: the log gets one line per
// distinct failure and the viewer is told once, not at every volume change.
// Main thread only.
class SaveFailureNotice : public QObject {
    Q_OBJECT
public:
    static SaveFailureNotice &instance();

    // The viewer's words for it.
    static QString message();

    void report(const AppError &error);
    // Whether the viewer has been told in this run.
    bool told() const { return m_told; }

    // Tests: as in a new run.
    void resetForTest();

signals:
    // The first failure of the run.
    void firstFailure();

private:
    SaveFailureNotice() = default;

    bool m_told = false;
    QString m_lastLogged;
};

} // namespace tavik
