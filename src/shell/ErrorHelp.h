#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavik {

// The viewer-facing texts of a failure, for views that show one: the
// described error and the help paragraph under a failed load.
class ErrorHelp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ErrorHelp(QObject *parent = nullptr) : QObject(parent) {}

    // An empty detail stands for none.
    Q_INVOKABLE QString describe(const QString &message, const QString &detail = QString()) const;
    Q_INVOKABLE QString helpText(const QString &message, const QString &detail = QString()) const;
};

} // namespace tavik
