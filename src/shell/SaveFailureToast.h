#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

namespace tavik {

class TimerHandle;

// The window's note that the settings could not be saved: shown at the first
// failed save of the run (also one that failed before the window was built),
// over every page, and hidden again after a few seconds.
class SaveFailureToast : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString message READ message CONSTANT FINAL)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
public:
    static constexpr std::chrono::milliseconds kShownFor{5000};

    explicit SaveFailureToast(QObject *parent = nullptr);
    ~SaveFailureToast() override;

    QString message() const;
    bool shown() const { return m_shown; }

signals:
    void shownChanged();

private:
    void show();
    void setShown(bool shown);

    bool m_shown = false;
    std::unique_ptr<TimerHandle> m_hide;
};

} // namespace tavik
