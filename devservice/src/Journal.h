#pragma once

#include "Json.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace devservice {

// Appends one JSON line per event to the file named by TAVIK_DEVSERVICE_JOURNAL.
// Lines are flushed at once so a test can read them while the service runs.
class Journal {
public:
    ~Journal();
    static std::shared_ptr<Journal> open(const std::string &path);
    void write(const Json &line);

private:
    explicit Journal(std::FILE *file) : m_file(file) {}
    std::mutex m_mutex;
    std::FILE *m_file;
};

// Name of the calling thread: the Qt thread name when the thread has one (it is
// not cut to the 15 bytes the kernel keeps), else the kernel's name.
std::string currentThreadName();
int64_t currentThreadId();

} // namespace devservice
