#include "platform/ThreadName.h"

#include <pthread.h>

namespace tavik::platform {

void setCurrentThreadName(const QString &name)
{
    // Linux keeps 15 bytes plus the terminating NUL.
    constexpr qsizetype kMaxBytes = 15;
    QByteArray bytes = name.toUtf8();
    if (bytes.size() > kMaxBytes) {
        qsizetype start = bytes.size() - kMaxBytes;
        // Do not begin inside a UTF-8 sequence.
        while (start < bytes.size() && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80)
            ++start;
        bytes = bytes.mid(start);
    }
    ::pthread_setname_np(::pthread_self(), bytes.constData());
}

} // namespace tavik::platform
