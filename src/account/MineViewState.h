#pragma once

#include "MineListsController.h"
#include "shell/ShellSlices.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The mine view's state: its lists controller, kept while the catalogue and
// the viewer stay the same. A new refresh counter reloads the tab shown; a
// new viewer (another identity) or catalogue starts both lists afresh.
class MineViewState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The shell's content slice (a plain value for the views).
    Q_PROPERTY(QVariant content READ contentValue WRITE setContentValue NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString tab READ tab NOTIFY listsChanged FINAL)
    Q_PROPERTY(QVariantList items READ items NOTIFY listsChanged FINAL)
    Q_PROPERTY(bool initialLoading READ initialLoading NOTIFY listsChanged FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY listsChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY listsChanged FINAL)
    Q_PROPERTY(QString errorHelp READ errorHelp NOTIFY listsChanged FINAL)
public:
    explicit MineViewState(QObject *parent = nullptr);
    MineViewState(CatalogService &catalog, QObject *parent = nullptr);
    ~MineViewState() override;

    ContentSlice content() const { return m_content; }
    void setContent(const ContentSlice &content);
    QVariant contentValue() const { return QVariant::fromValue(m_content); }
    void setContentValue(const QVariant &value) { setContent(value.value<ContentSlice>()); }
    // A test's catalogue in place of the account screens' one.
    void setCatalog(CatalogService &catalog);

    MineListsController *controller() const { return m_controller; }
    QString tab() const;
    QVariantList items() const;
    bool initialLoading() const;
    bool loadingMore() const;
    bool hasError() const;
    QString errorHelp() const;

    Q_INVOKABLE void selectTab(const QString &tab);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void scrolled(double offset, double maxExtent);
    Q_INVOKABLE void openItem(const tavik::HistoryItem &item);

    void setUp();
    void tearDown();
    void classBegin() override {}
    void componentComplete() override { setUp(); }

signals:
    void contentChanged();
    void listsChanged();

private:
    CatalogService *m_catalog;
    ContentSlice m_content;
    QString m_identity;
    int m_refreshTick = 0;
    MineListsController *m_controller = nullptr;
};

} // namespace tavik
