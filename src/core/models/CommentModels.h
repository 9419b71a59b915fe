#pragma once

#include "JsonReaders.h"
#include "ServiceText.h"

#include <QList>
#include <QObject>
#include <QString>

// Discussion comments of a title.
namespace tavik {

inline const QString kAnonymousUserName = QStringLiteral("匿名用户");

struct Comment {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id FINAL)
    Q_PROPERTY(QString userName READ shownUserName FINAL)
    Q_PROPERTY(QString avatar MEMBER avatar FINAL)
    Q_PROPERTY(QString text READ shownText FINAL)
    Q_PROPERTY(QString createdAt MEMBER createdAt FINAL)
    Q_PROPERTY(QString replyTo READ shownReplyTo FINAL)
    Q_PROPERTY(qint64 likes MEMBER likes FINAL)
    Q_PROPERTY(qint64 replyTotal MEMBER replyTotal FINAL)
    Q_PROPERTY(bool isVip MEMBER isVip FINAL)
    Q_PROPERTY(bool liked MEMBER liked FINAL)
public:
    QString id;
    QString userName = kAnonymousUserName;
    QString avatar;
    QString text; // simplified Chinese
    QString createdAt;
    QString replyTo;
    qint64 likes = 0;
    qint64 replyTotal = 0;
    bool isVip = false;
    bool liked = false;

    // What the views show (the service's text without direction tricks).
    QString shownUserName() const { return shownServiceText(userName); }
    QString shownText() const { return shownServiceText(text); }
    QString shownReplyTo() const { return shownServiceText(replyTo); }
    bool operator==(const Comment &) const = default;
};

struct CommentPage {
    QList<Comment> comments;
    qint64 total = 0;

    bool operator==(const CommentPage &) const = default;
};

Comment parseComment(const Json &object);
// The object items of the reply's list with an id or a text; the total from
// "total", "count", "comment_total" or "commentTotal" of an object reply.
CommentPage parseCommentPage(const Json &reply);

} // namespace tavik
