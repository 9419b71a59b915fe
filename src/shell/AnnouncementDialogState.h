#pragma once

#include "models/Announcement.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tavik {

// The announcement dialog's state: which announcement is shown, and the one
// close that calls the dialog's onClose.
class AnnouncementDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index NOTIFY changed FINAL)
    Q_PROPERTY(int count READ count NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString html READ html NOTIFY changed FINAL)
    Q_PROPERTY(bool closed READ closed NOTIFY changed FINAL)
public:
    explicit AnnouncementDialogState(QObject *parent = nullptr);

    void setAnnouncements(QList<Announcement> announcements, std::function<void()> onClose);

    // The current announcement's index, clamped to the list.
    int index() const;
    int count() const { return static_cast<int>(m_announcements.size()); }
    QString title() const;
    // The current body, rewritten for display; empty when it has none.
    QString html() const;
    bool closed() const { return m_closed; }

    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    // Calls onClose once, however often it is asked; true the first time.
    Q_INVOKABLE bool close();

signals:
    void changed();

private:
    QList<Announcement> m_announcements;
    std::function<void()> m_onClose;
    int m_index = 0;
    bool m_closed = false;
};

} // namespace tavik
