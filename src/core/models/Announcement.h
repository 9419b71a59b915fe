#pragma once

#include "JsonReaders.h"
#include "ServiceText.h"

#include <QObject>
#include <QString>

namespace tavik {

// One announcement; its content is the only rich text the program shows.
struct Announcement {
    Q_GADGET
    Q_PROPERTY(QString title READ shownTitle FINAL)
    Q_PROPERTY(QString content MEMBER content FINAL)
public:
    QString title = QStringLiteral("公告");
    QString content;

    // What the views show (the service's text without direction tricks).
    QString shownTitle() const { return shownServiceText(title); }
    bool operator==(const Announcement &) const = default;
};

// Never fails: title "公告" and empty content when the object gives neither.
Announcement parseAnnouncement(const Json &object);

} // namespace tavik
