#pragma once

#include "bridge/RequestToken.h"
#include "danmaku/external/DanmakuBucketSink.h"
#include "danmaku/external/ExternalDanmakuDialogSeed.h"
#include "danmaku/external/ExternalDanmakuStatus.h"
#include "playback/session/DanmakuFields.h"
#include "playback/session/SessionContext.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace tavik {

class CatalogService;

struct ExternalDanmakuDependencies {
    // Null: the process's facade.
    CatalogService *catalog = nullptr;
    // Empty: the dialog is not shown (its log line is still written).
    ExternalDanmakuDialogOpener openDialog;
};

// The outside danmaku service's comments of one playback session: at every
// open it searches the service by the played title, picks the series and the
// episode, and mixes that episode's comments into the buckets; the viewer can
// switch them off, reload the match or attach an episode by hand. Publishes
// the status (label, detail, busy) to the player's UI state and writes the
// "DANMAKU_EXTERNAL" lines to the player log.
//
// Every step re-checks after each wait that the view is mounted, the open key
// is the one it started with and no later switch-off, reload, manual attach
// or new source has superseded it (the match generation), and stops silently
// otherwise. Main thread only.
class ExternalDanmakuController {
public:
    static constexpr int kChunkSize = 1000;

    using Dependencies = ExternalDanmakuDependencies;

    // `fields` (the binding) and `buckets` belong to the
    // session and outlive the controller.
    ExternalDanmakuController(std::shared_ptr<SessionContext> context, DanmakuFields &fields,
                              DanmakuBucketSink &buckets, Dependencies dependencies = {});
    ~ExternalDanmakuController();
    ExternalDanmakuController(const ExternalDanmakuController &) = delete;
    ExternalDanmakuController &operator=(const ExternalDanmakuController &) = delete;

    // Outside comments wanted; kept across opens for the player's life.
    bool externalDanmakuEnabled() const { return m_enabled; }

    // A new source: stops a running match, forgets the binding and publishes
    // the status of the source (waiting, off, or matching).
    void resetExternalForSource(const std::optional<PlayRequest> &request);

    // The automatic match of one open; never throws. Started without waiting
    // by the open path, after the source reset.
    QCoro::Task<void> autoMatchExternalDanmaku(QString openKey, std::optional<PlayRequest> request);
    // Buckets the comments 1000 at a time with a turn of the event loop in
    // between; stops when the open key changes.
    QCoro::Task<void> insertDanmakuInChunks(DanmakuCommentList comments, QString openKey);
    // The dialog's attach: the number of comments attached, or the failure.
    QCoro::Task<int> attachExternalDanmaku(ExternalAnime anime, ExternalEpisode episode);

    void disableExternalDanmaku();
    void reloadExternalDanmaku();
    void purgeExternalDanmaku();
    void openExternalDanmakuDialog();
    // What the dialog would be opened with now; its actions reach this
    // controller while it lives.
    ExternalDanmakuDialogSeed dialogSeed();

    // Stores the binding and publishes the status.
    void setExternalDanmakuStatus(const QString &detail, bool busy, const QString &label,
                                  std::optional<ExternalAnime> anime = std::nullopt,
                                  std::optional<ExternalEpisode> episode = std::nullopt, int count = 0,
                                  bool matched = false);
    // The same with busy off and the binding cleared.
    void setExternalDanmakuUnmatched(const QString &detail, const QString &label);

private:
    struct Token;
    class Ticket;

    // A ticket for the current open key and generation.
    Ticket ticket(const QString &openKey) const;
    // Starts a new generation: whatever ran before stops at its next check.
    void supersede();
    void publish(const ExternalDanmakuStatus &status);
    void publishEnabled();
    void appendLog(const QString &line) const { m_context->appendPlayerLog(line); }
    QCoro::Task<void> insertInChunks(DanmakuCommentList comments, Ticket ticket);
    QCoro::Task<void> runAutoMatch(PlayRequest request, Ticket ticket);

    std::shared_ptr<SessionContext> m_context;
    DanmakuFields &m_fields;
    DanmakuBucketSink &m_buckets;
    CatalogService &m_catalog;
    ExternalDanmakuDialogOpener m_openDialog;
    std::shared_ptr<Token> m_token;
    // The outside search of the current match; given up when it is superseded.
    RequestCanceller m_searches;
    bool m_enabled = true;
};

} // namespace tavik
