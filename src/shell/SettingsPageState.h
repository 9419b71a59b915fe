#pragma once

#include "models/HostConfig.h"
#include "settings/SettingsStore.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

namespace tavik {

// What the settings dialog shows; a new copy for every change.
struct SettingsPageRecord {
    Q_GADGET
    QML_VALUE_TYPE(settingsPageRecord)
    Q_PROPERTY(double opacity MEMBER opacity FINAL)
    Q_PROPERTY(QString opacityText READ opacityText FINAL)
    Q_PROPERTY(QString closeAction MEMBER closeAction FINAL)
    Q_PROPERTY(QString proxyUrl MEMBER proxyUrl FINAL)
    Q_PROPERTY(bool proxyEnabled MEMBER proxyEnabled FINAL)
    Q_PROPERTY(QString effectiveUrl MEMBER effectiveUrl FINAL)
    Q_PROPERTY(QString statusText READ statusText FINAL)
    Q_PROPERTY(bool loading MEMBER loading FINAL)
    Q_PROPERTY(bool saving MEMBER saving FINAL)
    Q_PROPERTY(QString error MEMBER error FINAL)
    Q_PROPERTY(QString info MEMBER info FINAL)
    Q_PROPERTY(bool opacityExpanded MEMBER opacityExpanded FINAL)
    Q_PROPERTY(bool networkExpanded MEMBER networkExpanded FINAL)
public:
    double opacity = 0.0;
    QString closeAction = QStringLiteral("exit");
    QString proxyUrl;
    bool proxyEnabled = false;
    QString effectiveUrl;
    bool loading = true;
    bool saving = false;
    QString error; // empty: none
    QString info;  // empty: none
    bool opacityExpanded = false;
    bool networkExpanded = false;

    // The opacity as a whole percent, e.g. "13%".
    QString opacityText() const;
    // What follows "当前：" in the network row.
    QString statusText() const;

    bool operator==(const SettingsPageRecord &) const = default;
};

// The opacity as a percentage rounded half away from zero: 0.125 → "13%".
QString formatOpacityPercent(double opacity);
// The address with the password of its user part replaced by "***", for the
// status line only; everything else as given.
QString maskProxyPassword(const QString &url);

// What the settings dialog needs from the rest of the program.
struct SettingsPageServices {
    std::function<QCoro::Task<HostConfig>()> fetchHostConfig;
    std::function<QCoro::Task<HostConfig>(ProxyConfig)> saveProxyConfig;
    std::function<QCoro::Task<CloseActionChoice>()> loadCloseAction;
    std::function<QCoro::Task<>(QString)> saveCloseAction;

    static SettingsPageServices &current();
};

// The settings dialog's state object. Created with the dialog, it reads the
// host configuration and the saved close action at once; every step that
// waits drops its result when the dialog has closed meanwhile.
class SettingsPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double headerOpacity READ headerOpacity WRITE setHeaderOpacity NOTIFY headerOpacityChanged FINAL)
    Q_PROPERTY(tavik::SettingsPageRecord state READ state NOTIFY stateChanged FINAL)
public:
    explicit SettingsPageState(QObject *parent = nullptr);
    SettingsPageState(SettingsPageServices services, QObject *parent = nullptr);

    // The header opacity when the dialog opens; read once at set-up.
    double headerOpacity() const { return m_headerOpacity; }
    void setHeaderOpacity(double value);
    const SettingsPageRecord &state() const { return m_state; }

    void setUp();

    Q_INVOKABLE void setSettingsOpacity(double value);
    Q_INVOKABLE void setCloseActionFromSettings(const QString &action);
    Q_INVOKABLE void setProxyEnabled(bool enabled);
    Q_INVOKABLE void setProxyUrl(const QString &url);
    Q_INVOKABLE void saveProxySettings();
    Q_INVOKABLE void toggleOpacityExpanded();
    Q_INVOKABLE void toggleNetworkExpanded();

    // The task of the running load or save, for tests to await.
    QCoro::Task<> loadHostConfigForSettings();
    QCoro::Task<> loadCloseActionForSettings();
    QCoro::Task<> saveProxy();

    void classBegin() override {}
    void componentComplete() override { setUp(); }

signals:
    void headerOpacityChanged();
    void stateChanged();
    // The viewer moved the opacity; the shell shows and saves it.
    void opacityEdited(double value);

private:
    template <typename Change>
    void update(Change change);
    void applyProxyConfig(const ProxyConfig &proxy, SettingsPageRecord &next) const;

    SettingsPageServices m_services;
    double m_headerOpacity = 0.0;
    bool m_setUp = false;
    SettingsPageRecord m_state;
};

} // namespace tavik
