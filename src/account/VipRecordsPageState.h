#pragma once

#include "services/CatalogService.h"
#include "shell/ShellSlices.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The VIP records page: the one page of records, asked for when the page is
// shown and again when the refresh counter or the viewer changes. Nothing is
// kept between visits.
class VipRecordsPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The shell's content slice (a plain value for the views).
    Q_PROPERTY(QVariant content READ contentValue WRITE setContentValue NOTIFY contentChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY changed FINAL)
    // "加载失败：" and the described failure.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList records READ recordList NOTIFY changed FINAL)
public:
    explicit VipRecordsPageState(QObject *parent = nullptr);
    VipRecordsPageState(CatalogService &catalog, QObject *parent = nullptr);

    ContentSlice content() const { return m_content; }
    void setContent(const ContentSlice &content);
    QVariant contentValue() const { return QVariant::fromValue(m_content); }
    void setContentValue(const QVariant &value) { setContent(value.value<ContentSlice>()); }

    bool loading() const { return m_loading; }
    bool failed() const { return !m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText; }
    const QList<VipRecord> &records() const { return m_records; }
    QVariantList recordList() const;

    QCoro::Task<> load();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void contentChanged();
    void changed();

private:
    CatalogService &m_catalog;
    ContentSlice m_content;
    bool m_mounted = false;
    QString m_identity;
    int m_refreshTick = 0;
    quint64 m_generation = 0;
    bool m_loading = true;
    QString m_errorText;
    QList<VipRecord> m_records;
};

} // namespace tavik
