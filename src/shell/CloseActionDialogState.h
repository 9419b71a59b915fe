#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The close-action dialog's state: the selected action ("exit" until the
// saved one is read) and whether to remember it.
class CloseActionDialogState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString action READ action NOTIFY actionChanged FINAL)
    Q_PROPERTY(bool remember READ remember NOTIFY rememberChanged FINAL)
public:
    explicit CloseActionDialogState(QObject *parent = nullptr);

    QString action() const { return m_action; }
    bool remember() const { return m_remember; }

    Q_INVOKABLE void select(const QString &action);
    Q_INVOKABLE void toggleRemember();
    // What "确定" closes the dialog with: {action, remember}.
    Q_INVOKABLE QVariantMap result() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void actionChanged();
    void rememberChanged();

private:
    QString m_action = QStringLiteral("exit");
    bool m_remember = false;
};

} // namespace tavik
