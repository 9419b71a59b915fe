// Preloaded into a program under measurement: appends the wall-clock time of
// every finished buffer swap (microseconds since the epoch, one a line) to the
// file named by STARTUP_SWAP_LOG. Both GLX and EGL swaps are seen.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kMaxSwaps = 20000;
std::atomic<int> g_swaps{0};

void stampSwap()
{
    if (g_swaps.fetch_add(1) >= kMaxSwaps)
        return;
    static int fd = [] {
        const char *path = std::getenv("STARTUP_SWAP_LOG");
        return path ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    }();
    if (fd < 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lld\n",
                                static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000);
    if (n > 0)
        (void)!::write(fd, line, size_t(n));
}

template <typename Fn>
Fn next(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void glXSwapBuffers(void *display, unsigned long drawable)
{
    using Fn = void (*)(void *, unsigned long);
    static Fn real = next<Fn>("glXSwapBuffers");
    if (real)
        real(display, drawable);
    stampSwap();
}

__attribute__((visibility("default"))) unsigned eglSwapBuffers(void *display, void *surface)
{
    using Fn = unsigned (*)(void *, void *);
    static Fn real = next<Fn>("eglSwapBuffers");
    const unsigned ok = real ? real(display, surface) : 0;
    stampSwap();
    return ok;
}

}
