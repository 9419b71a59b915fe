#pragma once

#include "danmaku/external/ExternalDanmakuDialogSeed.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tavik {

// What the dialog asks the outside danmaku service; unset members are the
// catalogue facade's.
struct ExternalDanmakuDialogServices {
    std::function<QCoro::Task<QList<ExternalAnime>>(QString)> searchExternalAnime;
    std::function<QCoro::Task<QList<ExternalEpisode>>(ExternalAnime)> fetchExternalEpisodes;

    ExternalDanmakuDialogServices withDefaults() const;
};

// The state of the outside-comment dialog, from its opening to its close:
// the search field's text, the series found and the episodes of the one
// selected, the dialog's own copy of the binding, and the message under the
// panes. One search, episode load or attach runs at a time; every step
// that waits checks afterwards that the dialog is still shown, so a reply
// that comes after the close changes nothing. Main thread only.
class ExternalDanmakuDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player opens the dialog with its state.")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged FINAL)
    Q_PROPERTY(QString partLabel READ partLabel CONSTANT FINAL)
    Q_PROPERTY(int episodeNumber READ episodeNumber CONSTANT FINAL)
    Q_PROPERTY(QString playingHint READ playingHint CONSTANT FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool attaching READ attaching NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged FINAL)
    // Rows: maps with title, subtitle, badge and selected.
    Q_PROPERTY(QVariantList resultRows READ resultRows NOTIFY listsChanged FINAL)
    Q_PROPERTY(QVariantList episodeRows READ episodeRows NOTIFY listsChanged FINAL)
    Q_PROPERTY(QString resultsHint READ resultsHint NOTIFY listsChanged FINAL)
    Q_PROPERTY(QString episodesTitle READ episodesTitle NOTIFY listsChanged FINAL)
    Q_PROPERTY(QString episodesHint READ episodesHint NOTIFY listsChanged FINAL)
    Q_PROPERTY(bool hasBinding READ hasBinding NOTIFY bindingChanged FINAL)
    Q_PROPERTY(QString bindingHeading READ bindingHeading NOTIFY bindingChanged FINAL)
    Q_PROPERTY(QString bindingTitle READ bindingTitle NOTIFY bindingChanged FINAL)
    Q_PROPERTY(QString bindingCountText READ bindingCountText NOTIFY bindingChanged FINAL)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
public:
    static constexpr int kMaxResults = 20;

    ExternalDanmakuDialogState(ExternalDanmakuDialogSeed seed, ExternalDanmakuDialogServices services = {},
                               QObject *parent = nullptr);
    ~ExternalDanmakuDialogState() override;

    // Set-up: the search field holds the initial query, and a query that is
    // not blank is searched at once.
    void setUp();

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString partLabel() const { return m_seed.partLabel; }
    int episodeNumber() const { return m_seed.episodeNumber; }
    QString playingHint() const;
    bool loading() const { return m_loading; }
    bool attaching() const { return m_attaching; }
    bool busy() const { return m_loading || m_attaching; }
    QString message() const { return m_message; }
    QVariantList resultRows() const;
    QVariantList episodeRows() const;
    QString resultsHint() const;
    QString episodesTitle() const;
    QString episodesHint() const;
    bool hasBinding() const { return m_boundAnime || m_boundEpisode; }
    QString bindingHeading() const;
    QString bindingTitle() const;
    QString bindingCountText() const;
    bool shown() const { return m_shown; }

    const QList<ExternalAnime> &results() const { return m_results; }
    const QList<ExternalEpisode> &episodes() const { return m_episodes; }
    const std::optional<ExternalAnime> &selectedAnime() const { return m_selected; }
    const std::optional<ExternalEpisode> &boundEpisode() const { return m_boundEpisode; }
    int boundCommentCount() const { return m_count; }

    // The steps, for the views (not awaited) and the tests (awaited).
    QCoro::Task<void> runInitialDialogSearch();
    QCoro::Task<void> searchExternalAnimeInDialog();
    QCoro::Task<void> loadEpisodesInDialog(ExternalAnime anime);
    QCoro::Task<void> attachFromDialog(ExternalEpisode episode);

    // The search button and Enter in the field.
    Q_INVOKABLE void search();
    // A tap on a row of the left or the right pane.
    Q_INVOKABLE void selectResult(int index);
    Q_INVOKABLE void attachEpisode(int index);
    // The status card's "关闭外部弹幕": the player's switch-off, then the close.
    Q_INVOKABLE void switchOff();
    // Every close path ends here; later replies are ignored.
    Q_INVOKABLE void close();

signals:
    void queryChanged();
    void busyChanged();
    void messageChanged();
    void listsChanged();
    void bindingChanged();
    void shownChanged();
    // The dialog should go (a successful attach, the switch-off, a close).
    void closeRequested();

private:
    void setLoading(bool on);
    void setAttaching(bool on);
    void setMessage(const QString &message);

    ExternalDanmakuDialogSeed m_seed;
    ExternalDanmakuDialogServices m_services;
    QString m_query;
    QList<ExternalAnime> m_results;
    QList<ExternalEpisode> m_episodes;
    std::optional<ExternalAnime> m_selected;
    std::optional<ExternalAnime> m_boundAnime;
    std::optional<ExternalEpisode> m_boundEpisode;
    int m_count = 0;
    bool m_matched = false;
    bool m_loading = false;
    bool m_attaching = false;
    QString m_message;
    bool m_shown = true;
};

// Makes this dialog the players' outside-comment dialog, unless one (a
// test's) is registered already: it opens on the root navigator, a click
// beside it closes it, and its state goes with it.
void installExternalDanmakuDialog();

} // namespace tavik
