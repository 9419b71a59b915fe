#pragma once

#include "UpdateInfo.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavik {

// The update dialog's state: the explicit check and its result, and the
// panel's download (the program's one download, UpdateDownloadJob).
class UpdateDialogState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Phase phase READ phase NOTIFY checkChanged FINAL)
    Q_PROPERTY(QString newVersion READ newVersion NOTIFY checkChanged FINAL)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY checkChanged FINAL)
    Q_PROPERTY(QString failureHelp READ failureHelp NOTIFY checkChanged FINAL)
    Q_PROPERTY(QString clientVersionLine READ clientVersionLine NOTIFY checkChanged FINAL)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY downloadChanged FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY downloadChanged FINAL)
    Q_PROPERTY(bool progressKnown READ progressKnown NOTIFY downloadChanged FINAL)
    Q_PROPERTY(QString progressText READ progressText NOTIFY downloadChanged FINAL)
public:
    enum Phase { Checking, Failed, UpToDate, NewVersion };
    Q_ENUM(Phase)

    // Where the check comes from; tests hand in their own.
    struct Sources {
        std::function<QCoro::Task<UpdateInfo>()> check;
        std::function<QString()> version;
        static Sources &current();
    };

    explicit UpdateDialogState(QObject *parent = nullptr);
    UpdateDialogState(Sources sources, QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    QString newVersion() const { return m_info ? m_info->version : QString(); }
    // The trimmed notes, or "可以更新新版本了！".
    QString releaseNotes() const;
    QString failureHelp() const { return m_failureHelp; }
    QString clientVersionLine() const;

    bool downloading() const;
    QString error() const;
    double progress() const;
    bool progressKnown() const;
    QString progressText() const;

    // "立即更新": starts (or follows) the program's download.
    Q_INVOKABLE void startUpdateDownload();

    void setUp();
    void classBegin() override {}
    void componentComplete() override { setUp(); }

signals:
    void checkChanged();
    void downloadChanged();
    // The installer was started: the dialog closes.
    void finished();

private:
    QCoro::Task<> runCheck();

    Sources m_sources;
    bool m_setUp = false;
    Phase m_phase = Checking;
    std::optional<UpdateInfo> m_info;
    QString m_failureHelp;
    std::optional<QString> m_version;
    // Whether the download shown is one this dialog started or joined.
    bool m_following = false;
};

} // namespace tavik
