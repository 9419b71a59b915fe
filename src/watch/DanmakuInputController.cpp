/*
 * Stores the typed text and the focus flag, and derives from the text whether there is anything to
 * send; setting an equal value emits nothing.
 */
#include "DanmakuInputController.h"

namespace tavik {

void DanmakuInputController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    const bool has = !text.trimmed().isEmpty();
    if (has != m_hasText) {
        m_hasText = has;
        emit hasTextChanged();
    }
}

void DanmakuInputController::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    emit focusedChanged();
}

} // namespace tavik
