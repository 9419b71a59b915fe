/*
 * Opens the journal file, appends whole lines to it under a mutex, and looks up the calling
 * thread's name and kernel id.
 */
#include "Journal.h"

#include <QThread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace devservice {

Journal::~Journal()
{
    if (m_file)
        std::fclose(m_file);
}

std::shared_ptr<Journal> Journal::open(const std::string &path)
{
    // Append mode keeps the lines that are already in the file.
    std::FILE *file = std::fopen(path.c_str(), "a");
    if (!file) {
        std::fprintf(stderr, "devservice: cannot open journal %s\n", path.c_str());
        return nullptr;
    }
    // The constructor is private, so make_shared couldn't call it.
    return std::shared_ptr<Journal>(new Journal(file));
}

void Journal::write(const Json &line)
{
    // The line is built before locking, and its newline belongs to the same write, so lines from
    // several threads don't mix.
    const std::string text = dumpCompact(line) + "\n";
    std::lock_guard lock(m_mutex);
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fflush(m_file);
}

std::string currentThreadName()
{
    if (QThread *thread = QThread::currentThread()) {
        const QString name = thread->objectName();
        if (!name.isEmpty())
            return name.toStdString();
    }
    char buf[64] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    return buf;
}

int64_t currentThreadId()
{
    return static_cast<int64_t>(::syscall(SYS_gettid));
}

} // namespace devservice
