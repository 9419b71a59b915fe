#pragma once

#include "models/CatalogModels.h"
#include "services/CatalogService.h"

#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tavik {

// The header's history pop-up: the six newest history entries, asked for once
// when the pop-up's content is made (so once per opening), split into the
// entries of today and the earlier ones, both in the service's order.
class HistoryPopoverState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY changed FINAL)
    // "历史加载失败：" and the described failure.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)
    Q_PROPERTY(bool empty READ empty NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList todayItems READ todayItems NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList earlierItems READ earlierItems NOTIFY changed FINAL)
public:
    static constexpr qint64 kHistoryPage = 1;
    static constexpr qint64 kHistoryLimit = 6;

    explicit HistoryPopoverState(QObject *parent = nullptr);
    HistoryPopoverState(CatalogService &catalog, std::function<QDateTime()> now, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool failed() const { return !m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText; }
    bool empty() const { return !m_loading && !failed() && m_today.isEmpty() && m_earlier.isEmpty(); }
    const QList<HistoryItem> &today() const { return m_today; }
    const QList<HistoryItem> &earlier() const { return m_earlier; }
    QVariantList todayItems() const;
    QVariantList earlierItems() const;

    QCoro::Task<> load();
    // A row's tap: the watch page at the row's line and episode.
    Q_INVOKABLE void openItem(const tavik::HistoryItem &item);

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void changed();

private:
    CatalogService &m_catalog;
    std::function<QDateTime()> m_now;
    bool m_loading = true;
    QString m_errorText;
    QList<HistoryItem> m_today;
    QList<HistoryItem> m_earlier;
};

} // namespace tavik
