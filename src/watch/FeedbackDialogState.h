#pragma once

#include "models/CatalogModels.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tavik {

// Sends the viewer's text; a failure is shown in the dialog.
using FeedbackSubmit = std::function<QCoro::Task<>(QString text)>;

// The feedback dialog's form: the text, whether it may be sent, the send in
// flight and the last failure. The title and episode are those of the
// moment the dialog opened. Main thread only.
class FeedbackDialogState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the watch page's feedback action.")
    Q_PROPERTY(QString heading READ heading CONSTANT FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY formChanged FINAL)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY formChanged FINAL)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT FINAL)
public:
    static constexpr int kMaxLength = 500;

    FeedbackDialogState(VideoInfo video, QString part, FeedbackSubmit onSubmit, QObject *parent = nullptr);

    const VideoInfo &video() const { return m_video; }
    const QString &part() const { return m_part; }
    // The name, " / " and the episode.
    QString heading() const { return m_video.name + QStringLiteral(" / ") + m_part; }
    QString text() const { return m_text; }
    // Longer texts are cut to 500 characters (a surrogate pair stays whole).
    void setText(const QString &text);
    bool canSubmit() const { return m_canSubmit; }
    bool submitting() const { return m_submitting; }
    QString message() const { return m_message; }
    int maxLength() const { return kMaxLength; }

    Q_INVOKABLE void submitFeedback();
    // The dialog has gone: a send still in flight changes nothing.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void textChanged();
    void formChanged();
    // Sent: the dialog asks to be closed.
    void closeRequested();

private:
    QCoro::Task<> submit(QString text);
    void setFeedbackState(bool submitting, const QString &message = QString());
    void updateCanSubmit();

    VideoInfo m_video;
    QString m_part;
    FeedbackSubmit m_onSubmit;
    QString m_text;
    bool m_canSubmit = false;
    bool m_submitting = false;
    QString m_message;
    bool m_disposed = false;
};

} // namespace tavik
