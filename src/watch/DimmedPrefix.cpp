/*
 * Colours the start of a text document through a character format, leaving the text itself alone.
 * Each setter that changes something applies the format again, as does each change of the
 * document's contents, through a queued call that runs after the edit is done.
 */
#include "DimmedPrefix.h"

#include <QTextCursor>
#include <QTextDocument>

namespace tavik {

void DimmedPrefix::setDocument(QQuickTextDocument *document)
{
    if (document == m_document)
        return;
    QObject::disconnect(m_contents);
    m_document = document;
    // The text is set after the document exists, and again on every change.
    if (m_document && m_document->textDocument())
        m_contents = connect(m_document->textDocument(), &QTextDocument::contentsChanged, this, [this] { apply(); },
                             Qt::QueuedConnection);
    emit changed();
    apply();
}

void DimmedPrefix::setLength(int length)
{
    if (length == m_length)
        return;
    m_length = length;
    emit changed();
    apply();
}

void DimmedPrefix::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit changed();
    apply();
}

void DimmedPrefix::apply()
{
    QTextDocument *doc = m_document ? m_document->textDocument() : nullptr;
    if (!doc || m_length <= 0 || !m_color.isValid())
        return;
    // Merging the format is itself a contents change; unblocked, it would queue another apply, and
    // so on without end.
    const QSignalBlocker block(doc);
    QTextCursor cursor(doc);
    cursor.setPosition(0);
    // The count includes the closing paragraph separator: "abc" counts 4, and its last valid
    // position is 3.
    cursor.setPosition(std::min(m_length, doc->characterCount() - 1), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(m_color);
    cursor.mergeCharFormat(format);
}

} // namespace tavik
