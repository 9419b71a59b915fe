#pragma once

#include "PageStateObject.h"
#include "SearchController.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The search page's state object: owns the page's SearchController (made
// when the page is first shown) and turns its state into what the page
// shows: a prompt, "Loading...", the error, the empty result or the results.
class SearchPageState : public tavik::PageStateObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY inputsChanged FINAL)
    Q_PROPERTY(int refreshTick READ refreshTick WRITE setRefreshTick NOTIFY inputsChanged FINAL)
    Q_PROPERTY(Phase phase READ phase NOTIFY contentChanged FINAL)
    // The searched keyword, trimmed.
    Q_PROPERTY(QString searchedKeyword READ searchedKeyword NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString errorHelpText READ errorHelpText NOTIFY contentChanged FINAL)
    // The first two hits (detail cards), the others (related works), the hot list.
    Q_PROPERTY(QVariantList details READ details NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList related READ related NOTIFY contentChanged FINAL)
    Q_PROPERTY(QVariantList hot READ hot NOTIFY contentChanged FINAL)
    Q_PROPERTY(QStringList hotTitles READ hotTitles NOTIFY contentChanged FINAL)
public:
    enum Phase { NoKeyword, Loading, Failed, NoHits, Results };
    Q_ENUM(Phase)

    static constexpr int kDetailCards = 2;

    explicit SearchPageState(QObject *parent = nullptr);
    ~SearchPageState() override;

    QString keyword() const { return m_keyword; }
    void setKeyword(const QString &keyword);
    int refreshTick() const { return m_refreshTick; }
    void setRefreshTick(int tick);

    Phase phase() const { return m_phase; }
    QString searchedKeyword() const { return m_searchedKeyword; }
    QString errorHelpText() const { return m_errorHelpText; }
    QVariantList details() const { return m_details; }
    QVariantList related() const { return m_related; }
    QVariantList hot() const { return m_hot; }
    QStringList hotTitles() const { return m_hotTitles; }

    Q_INVOKABLE void retry();

    // Null before set-up.
    SearchController *controller() const { return m_controller; }
    // Runs one turn of the event loop after the page is complete, once the
    // shell has given it its inputs.
    void setUp() override;

signals:
    void inputsChanged();
    void contentChanged();

private:
    void inputsMoved();
    void takeState();

    QString m_keyword;
    int m_refreshTick = 0;
    SearchController *m_controller = nullptr;
    CatalogService *m_catalog = nullptr;
    int m_shownTick = 0;

    Phase m_phase = Loading;
    QString m_searchedKeyword;
    QString m_errorHelpText;
    std::optional<SearchResultData> m_shown;
    QVariantList m_details;
    QVariantList m_related;
    QVariantList m_hot;
    QStringList m_hotTitles;
};

} // namespace tavik
