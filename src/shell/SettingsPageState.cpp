/*
 * Keeps the settings dialog's record and carries its edits to the services. Each change of the
 * record goes through update(), which publishes only a record that differs. setUp() starts two
 * independent loads, one for the host configuration and one for the close action. Opacity edits
 * leave by signal, the close action is saved at once, and the proxy fields wait for
 * saveProxySettings(). The coroutines check a QPointer after a wait before they touch the object
 * again.
 */
#include "SettingsPageState.h"

#include "ShellServices.h"
#include "models/ErrorText.h"
#include "services/AppService.h"

#include <QPointer>
#include <cmath>

namespace tavik {

namespace {
SettingsPageServices makeDefaultServices()
{
    SettingsPageServices s;
    s.fetchHostConfig = [] { return AppService::instance().fetchHostConfig(); };
    s.saveProxyConfig = [](ProxyConfig proxy) { return AppService::instance().saveProxyConfig(std::move(proxy)); };
    s.loadCloseAction = [] { return SettingsStore::instance().loadCloseAction(); };
    s.saveCloseAction = [](QString action) { return SettingsStore::instance().saveCloseAction(std::move(action)); };
    return s;
}

double clampFraction(double value)
{
    // NaN and both infinities become 0; std::clamp alone would pass NaN through. 1.7 becomes 1.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}
} // namespace

QString formatOpacityPercent(double opacity)
{
    // Clamping first keeps the text between 0% and 100%; 0.456 becomes 45.6 and then "46%".
    return QString::number(static_cast<long long>(std::round(clampFraction(opacity) * 100.0))) + QLatin1Char('%');
}

QString maskProxyPassword(const QString &url)
{
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    const qsizetype start = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype end = url.size();
    // The earliest of these characters ends the host part, so an '@' later in the path or query is
    // not taken for the end of the user part.
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    // Taking the last '@' covers a password that contains one itself: "u:a@b@h" becomes "u:***@h".
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start)
        return url;
    const qsizetype colon = url.indexOf(QLatin1Char(':'), start);
    // A colon after the '@' belongs to the port, as in "user@host:80", so there is no password to
    // replace.
    if (colon < 0 || colon > at)
        return url;
    return url.left(colon + 1) + QStringLiteral("***") + url.mid(at);
}

QString SettingsPageRecord::opacityText() const { return formatOpacityPercent(opacity); }

QString SettingsPageRecord::statusText() const
{
    // The switch decides first: a disabled proxy reads as not enabled even while an effective
    // address is still held.
    if (!proxyEnabled)
        return QStringLiteral("未启用");
    return effectiveUrl.isEmpty() ? QStringLiteral("待保存") : maskProxyPassword(effectiveUrl);
}

SettingsPageServices &SettingsPageServices::current()
{
    // The set is shared and can be changed, but each page state copies it when constructed, so a
    // replaced function reaches only pages created later.
    static SettingsPageServices services = makeDefaultServices();
    return services;
}

SettingsPageState::SettingsPageState(QObject *parent) : SettingsPageState(SettingsPageServices::current(), parent) {}

SettingsPageState::SettingsPageState(SettingsPageServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

void SettingsPageState::setHeaderOpacity(double value)
{
    if (value == m_headerOpacity)
        return;
    m_headerOpacity = value;
    emit headerOpacityChanged();
}

template <typename Change>
void SettingsPageState::update(Change change)
{
    // The change works on a copy, so the old record stays available for the comparison and
    // listeners see several changed fields at once, with a single signal.
    SettingsPageRecord next = m_state;
    change(next);
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit stateChanged();
}

void SettingsPageState::setUp()
{
    // A second call must not start the loads again or reset the opacity.
    if (m_setUp)
        return;
    m_setUp = true;
    update([this](SettingsPageRecord &s) { s.opacity = clampFraction(m_headerOpacity); });
    startDetached(loadHostConfigForSettings());
    startDetached(loadCloseActionForSettings());
}

QCoro::Task<> SettingsPageState::loadCloseActionForSettings()
{
    QPointer<SettingsPageState> self(this);
    auto loadCloseActionTask = m_services.loadCloseAction();
    const CloseActionChoice choice = co_await loadCloseActionTask;
    // The dialog may be gone after the wait. The QPointer lives in the coroutine's frame and can
    // still be read then, but members cannot.
    if (!self)
        co_return;
    update([&](SettingsPageRecord &s) { s.closeAction = choice.action; });
}

void SettingsPageState::applyProxyConfig(const ProxyConfig &proxy, SettingsPageRecord &next) const
{
    next.proxyEnabled = proxy.enabled;
    // Replaces the typed address with the one the host reports.
    next.proxyUrl = proxy.url;
    next.effectiveUrl = proxy.effectiveUrl;
}

QCoro::Task<> SettingsPageState::loadHostConfigForSettings()
{
    QPointer<SettingsPageState> self(this);
    update([](SettingsPageRecord &s) {
        s.loading = true;
        s.error.clear();
        s.info.clear();
    });
    try {
        auto fetchHostConfigTask = m_services.fetchHostConfig();
        const HostConfig config = co_await fetchHostConfigTask;
        if (!self)
            co_return;
        update([&](SettingsPageRecord &s) {
            applyProxyConfig(config.networkProxy, s);
            s.loading = false;
        });
    } catch (...) {
        const QString described = describeError(std::current_exception());
        if (!self)
            co_return;
        update([&](SettingsPageRecord &s) {
            s.loading = false;
            s.error = described;
        });
    }
}

void SettingsPageState::setSettingsOpacity(double value)
{
    const double fraction = clampFraction(value);
    update([fraction](SettingsPageRecord &s) { s.opacity = fraction; });
    // Sent even when the record stayed the same, and with the clamped value, so listeners get a
    // number within 0..1.
    emit opacityEdited(fraction);
}

void SettingsPageState::setCloseActionFromSettings(const QString &action)
{
    // Anything but "minimize" counts as "exit", so no other value is shown or saved.
    const QString chosen = action == QLatin1String("minimize") ? action : QStringLiteral("exit");
    update([&](SettingsPageRecord &s) { s.closeAction = chosen; });
    saveInBackground(m_services.saveCloseAction(chosen));
}

void SettingsPageState::setProxyEnabled(bool enabled)
{
    // Changes the record only; the host learns of the switch when the proxy is saved. Messages
    // from an earlier save no longer fit and are cleared.
    update([enabled](SettingsPageRecord &s) {
        s.proxyEnabled = enabled;
        s.error.clear();
        s.info.clear();
    });
}

void SettingsPageState::setProxyUrl(const QString &url)
{
    update([&](SettingsPageRecord &s) { s.proxyUrl = url; });
}

void SettingsPageState::toggleOpacityExpanded()
{
    update([](SettingsPageRecord &s) { s.opacityExpanded = !s.opacityExpanded; });
}

void SettingsPageState::toggleNetworkExpanded()
{
    update([](SettingsPageRecord &s) { s.networkExpanded = !s.networkExpanded; });
}

void SettingsPageState::saveProxySettings() { startDetached(saveProxy()); }

QCoro::Task<> SettingsPageState::saveProxy()
{
    // A load in progress would overwrite the fields when it finishes, and a second save could
    // overlap the first, so the request is dropped.
    if (m_state.loading || m_state.saving)
        co_return;
    const QString url = m_state.proxyUrl.trimmed();
    // An empty address is accepted while the proxy is off, so that it can be disabled without one.
    if (m_state.proxyEnabled && url.isEmpty()) {
        update([](SettingsPageRecord &s) {
            s.error = QStringLiteral("启用代理时必须填写代理地址");
            s.info.clear();
        });
        co_return;
    }
    update([](SettingsPageRecord &s) {
        s.saving = true;
        s.error.clear();
        s.info.clear();
    });
    ProxyConfig proxy;
    proxy.enabled = m_state.proxyEnabled;
    proxy.url = url;
    QPointer<SettingsPageState> self(this);
    try {
        auto saveProxyConfigTask = m_services.saveProxyConfig(proxy);
        const HostConfig config = co_await saveProxyConfigTask;
        if (!self)
            co_return;
        update([&](SettingsPageRecord &s) {
            applyProxyConfig(config.networkProxy, s);
            s.saving = false;
            // Reads the flag after applyProxyConfig(), so the message follows the host's answer
            // and not the switch as it stood before.
            s.info = s.proxyEnabled ? QStringLiteral("代理配置已保存") : QStringLiteral("代理已关闭");
        });
    } catch (...) {
        const QString described = describeError(std::current_exception());
        if (!self)
            co_return;
        update([&](SettingsPageRecord &s) {
            // Clearing the flag lets the viewer save again; the typed proxy fields stay as they
            // are.
            s.saving = false;
            s.error = described;
        });
    }
}

} // namespace tavik
