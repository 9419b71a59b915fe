/*
 * Collects stamped lines in memory and hands them as one UTF-8 block to the shared
 * PlayerLogWriter, when the batch is full, the timer fires or the log is destroyed. m_writeChain
 * keeps the future of the latest reset or append, which a flush with nothing to write returns
 * again.
 */
#include "playback/log/PlayerLog.h"

#include "log/AppLog.h"
#include "playback/log/PlayerLogWriter.h"

namespace tavik {

PlayerLog::PlayerLog(QString file)
    : m_file(std::move(file)), m_writeChain(QtFuture::makeReadyFuture())
{
    PlayerLogWriter::instance().track(this);
}

PlayerLog::~PlayerLog()
{
    m_flushTimer.cancel();
    // The writer holds a bare pointer to this log, so it must be dropped before the object is
    // gone.
    PlayerLogWriter::instance().untrack(this);
    try {
        flushPlayerLog();
    } catch (...) {
    }
}

QFuture<void> PlayerLog::resetPlayerLog()
{
    // Lines still in m_buffer are kept; their append is queued behind the truncation and survives
    // it.
    m_writeChain = PlayerLogWriter::instance().reset(m_file);
    return m_writeChain;
}

void PlayerLog::appendPlayerLog(const QString &text)
{
    try {
        m_buffer.append(logTimestampNow() + QLatin1Char(' ') + text);
        if (m_buffer.size() >= kBatchLines) {
            flushPlayerLog();
        } else if (!m_flushTimer.isActive()) {
            // Started only when idle, so later lines do not push back the first line's deadline.
            m_flushTimer.start(kFlushDelay, [this] { flushPlayerLog(); });
        }
    } catch (...) {
    }
}

QFuture<void> PlayerLog::flushPlayerLog()
{
    // Whatever was waiting goes now; a timer left armed would find nothing.
    m_flushTimer.cancel();
    if (m_buffer.isEmpty())
        return m_writeChain;
    QByteArray bytes;
    for (const QString &line : std::as_const(m_buffer)) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    m_buffer.clear();
    ++m_writesStarted;
    m_writeChain = PlayerLogWriter::instance().append(m_file, std::move(bytes));
    return m_writeChain;
}

} // namespace tavik
