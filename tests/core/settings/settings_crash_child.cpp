// Saves to the settings file in a loop until it is killed. Each save that
// completed is acknowledged on stdout as "ack <n>"; the member "run<run>"
// holds n. Several saves are queued at a time so kills also land while the
// chain has work waiting. With "--start" it only loads the settings once,
// as a start of the program does, and exits.
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QTimer>
#include <unistd.h>

using namespace tavik;

namespace {

void acknowledge(long long n)
{
    const QByteArray line = "ack " + QByteArray::number(n) + "\n";
    (void)::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
}

QCoro::Task<> saveOne(std::string key, long long n)
{
    // Named first: g++ 12 destroys a capturing lambda written inside a
    // co_await expression twice.
    auto save = SettingsStore::instance().updateSettingsFile(
        [key, n](SettingsObject &s) { s[key] = n; });
    co_await save;
    acknowledge(n);
}

QCoro::Task<> saveForever(std::string key)
{
    for (long long n = 1;; n += 3) {
        auto a = saveOne(key, n);
        auto b = saveOne(key, n + 1);
        auto c = saveOne(key, n + 2);
        co_await a;
        co_await b;
        co_await c;
    }
}

QCoro::Task<> loadOnceAndExit()
{
    auto load = SettingsStore::instance().loadPlayerSettings();
    co_await load;
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--start") {
        // A start that only reads its settings, as the program does first.
        QTimer::singleShot(0, [] { loadOnceAndExit(); });
        return app.exec();
    }
    const std::string key = "run" + (argc > 1 ? std::string(argv[1]) : std::string("0"));
    QTimer::singleShot(0, [key] { saveForever(key); });
    return app.exec();
}
