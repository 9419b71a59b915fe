/*
 * Holds the feedback form and runs its send as a coroutine. submitFeedback checks that sending is
 * possible, then submit marks the form busy, awaits the callback and either shows the failure or
 * asks for the dialog to close.
 */
#include "FeedbackDialogState.h"

#include "models/ErrorText.h"

#include <QPointer>

namespace tavik {

FeedbackDialogState::FeedbackDialogState(VideoInfo video, QString part, FeedbackSubmit onSubmit, QObject *parent)
    : QObject(parent), m_video(std::move(video)), m_part(std::move(part)), m_onSubmit(std::move(onSubmit))
{
}

void FeedbackDialogState::setText(const QString &text)
{
    QString next = text;
    if (next.size() > kMaxLength) {
        qsizetype cut = kMaxLength;
        // Cutting after a high surrogate would leave half a character, so the cut moves back to
        // 499.
        if (next.at(cut - 1).isHighSurrogate())
            --cut;
        next.truncate(cut);
    }
    if (next == m_text)
        return;
    m_text = next;
    emit textChanged();
    updateCanSubmit();
}

void FeedbackDialogState::updateCanSubmit()
{
    const bool can = !m_text.trimmed().isEmpty() && !m_submitting;
    if (can == m_canSubmit)
        return;
    m_canSubmit = can;
    emit formChanged();
}

void FeedbackDialogState::setFeedbackState(bool submitting, const QString &message)
{
    if (m_disposed || (submitting == m_submitting && message == m_message))
        return;
    m_submitting = submitting;
    m_message = message;
    // Same rule as updateCanSubmit, set here directly so that one formChanged covers all three
    // values.
    m_canSubmit = !m_text.trimmed().isEmpty() && !m_submitting;
    emit formChanged();
}

void FeedbackDialogState::submitFeedback()
{
    const QString text = m_text.trimmed();
    if (m_disposed || text.isEmpty() || m_submitting || !m_onSubmit)
        return;
    submit(text);
}

QCoro::Task<> FeedbackDialogState::submit(QString text)
{
    // Set before the first suspension, so a second click is refused; it also clears the previous
    // failure.
    setFeedbackState(true);
    QPointer<FeedbackDialogState> self(this);
    std::optional<QString> failure;
    try {
        auto m_onSubmitTask = m_onSubmit(std::move(text));
        co_await m_onSubmitTask;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    // The dialog may be deleted or disposed during the await, so self is tested before any member
    // is read.
    if (!self || m_disposed)
        co_return;
    if (failure) {
        setFeedbackState(false, *failure);
        co_return;
    }
    // The form stays marked as submitting, so the text can't be sent twice while the dialog
    // closes.
    emit closeRequested();
}

void FeedbackDialogState::dispose() { m_disposed = true; }

} // namespace tavik
