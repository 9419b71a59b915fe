#pragma once

#include "LoginTextInput.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tavik {

// The state of one captcha dialog: the decoded picture, the answer input
// and the error line. "确定" closes with the trimmed answer unless it is
// empty; "取消" closes with none.
class CaptchaDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavik::LoginTextInput *answer READ answer CONSTANT FINAL)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged FINAL)
    Q_PROPERTY(int imageWidth READ imageWidth NOTIFY imageChanged FINAL)
    Q_PROPERTY(int imageHeight READ imageHeight NOTIFY imageChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)
public:
    explicit CaptchaDialogState(QObject *parent = nullptr);
    ~CaptchaDialogState() override;

    LoginTextInput *answer() const { return m_answer; }
    const QImage &image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    int imageWidth() const { return m_image.width(); }
    int imageHeight() const { return m_image.height(); }
    const QString &errorText() const { return m_errorText; }

    // Bytes that are no picture show as no picture.
    void setImageBytes(const std::optional<QByteArray> &bytes);
    // Receives the dialog's result: the answer, or an invalid value for none.
    void setCloser(std::function<void(const QVariant &)> closer) { m_closer = std::move(closer); }

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void imageChanged();
    void errorTextChanged();

private:
    void finish(const QVariant &result);

    LoginTextInput *m_answer;
    QImage m_image;
    QString m_errorText;
    std::function<void(const QVariant &)> m_closer;
};

} // namespace tavik
