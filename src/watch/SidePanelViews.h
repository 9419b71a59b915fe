#pragma once

#include "models/CatalogModels.h"
#include "models/CommentModels.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// What the side panel's views compute from the title, for QML.
class SidePanelViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit SidePanelViews(QObject *parent = nullptr) : QObject(parent) {}

    // The title's play lines in their order.
    Q_INVOKABLE QVariantList lines(const tavik::VideoInfo &video) const;
    // The place of the selected line: the first with the key, else the first
    // line; -1 without lines.
    Q_INVOKABLE int selectedLineIndex(const tavik::VideoInfo &video, const QString &lineKey) const;
    // The episode names of the selected line; none without lines.
    Q_INVOKABLE QStringList selectedLineParts(const tavik::VideoInfo &video, const QString &lineKey) const;
    // The "讨论" tab's badge: the title's comment total, 0 included.
    Q_INVOKABLE QString commentTotalText(const tavik::VideoInfo &video) const;
    // Under a comment: the like count or "点赞", the reply total or "评论".
    Q_INVOKABLE QString likeLabel(const tavik::Comment &comment) const;
    Q_INVOKABLE QString replyLabel(const tavik::Comment &comment) const;
    Q_INVOKABLE int episodeColumns(double availableWidth) const;
    // The cells of the line's episodes in display order (reversed when
    // descending): name, label, selected and vip.
    Q_INVOKABLE QVariantList episodeCells(const QStringList &lineParts, bool descending, const QString &currentPart,
                                          bool paidTitle) const;
    Q_INVOKABLE QString scoreText(double score) const;
    Q_INVOKABLE QString tagText(const tavik::VideoInfo &video) const;
    Q_INVOKABLE QString introMeta(const tavik::VideoInfo &video) const;
    Q_INVOKABLE QString orUnknown(const QString &text) const;
    Q_INVOKABLE QString commentTime(const QString &created) const;
    // The first character of a name (a whole grapheme).
    Q_INVOKABLE QString initial(const QString &name) const;
};

// The episode order of the info tab; it lasts while the tab is shown.
class VideoInfoPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool descending READ descending NOTIFY descendingChanged FINAL)
public:
    explicit VideoInfoPanelState(QObject *parent = nullptr) : QObject(parent) {}
    bool descending() const { return m_descending; }
    Q_INVOKABLE void toggleOrder()
    {
        m_descending = !m_descending;
        emit descendingChanged();
    }

signals:
    void descendingChanged();

private:
    bool m_descending = false;
};

} // namespace tavik
