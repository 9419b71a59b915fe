// Random-input loop over every reply reader, for builds without libFuzzer.
// Usage: bench_models_fuzz [--seconds=N] [--seed=S] [--input=file]
// Prints how many inputs ran; a broken promise aborts with the input saved
// to "models-fuzz-crash.bin" in the current folder.
#include "ModelFuzzTarget.h"

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <csignal>
#include <signal.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// The declared size must match the entries: a shorter list would leave null pointers at the end,
// from which no std::string can be built.
const std::array<const char *, 44> kKeys = {
    "p", "m", "cid", "content", "time", "t", "time_ms", "timeMs", "time_point", "progress", "color", "c",
    "type", "mode", "id", "overlay_key", "text", "message", "comment", "danmaku", "data", "list", "items",
    "url", "play_url", "default", "vip", "vip_type", "headers", "lua_header", "resolution", "name", "title",
    "session", "user", "vips", "qr_login", "code", "status", "success", "parts", "part", "history", "animeId"};

// Includes values at the edge of a type, such as 1e400 beyond double and 9223372036854775808 one
// above INT64_MAX. "\xed\xa0\x80" is invalid UTF-8, an encoded surrogate half.
const std::array<const char *, 32> kTexts = {
    "12.5,5,16711680", "3.2,4,255", "NaN", "Infinity", "-Infinity", "1e400", "-0", "0x1F", "-0x8000000000000000",
    "#zz", "#00ff00", "#", "  \u3000 ", "\u00a0", "愛們後乾髮", "😀", "\xed\xa0\x80", "\r\n\r\n", "{oops", "[",
    "9223372036854775808", "20000", "ok", "Success", "true", "1", "2024-03-05T07:08:09Z", "100000000001",
    "Rust bridge 请求失败", "video.play: {\"message\":\"x\"}", "a:{b} [c]", "Exception: 失败： {\"a\":1}"};

// Takes all its randomness from one engine, so with the same build a seed gives the same sequence
// of inputs.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : m_rng(seed) {}

    std::string next()
    {
        std::string text;
        // One input in twelve is deeply nested, one is raw bytes and the other ten are dumped JSON
        // values; a third of all are then damaged by mutate.
        switch (pick(12)) {
        case 0:
            text = deep();
            break;
        case 1:
            text = randomBytes();
            break;
        default:
            // The strings may hold invalid UTF-8, on which a strict dump would throw; this handler
            // writes replacement characters instead.
            text = value(0).dump(-1, ' ', false, Json::error_handler_t::replace);
            break;
        }
        if (pick(3) == 0)
            mutate(text);
        return text;
    }

private:
    // Gives 0 to n - 1. n must be at least 1, as 0 - 1 wraps to the largest unsigned value.
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(m_rng); }

    std::string textValue(int depth)
    {
        switch (pick(6)) {
        case 0:
            // Three parts in the shape of "12.5,5,16711680", with random numbers.
            return std::to_string(std::uniform_real_distribution<double>(-1e4, 1e4)(m_rng)) + "," +
                   std::to_string(pick(8)) + "," + std::to_string(m_rng());
        case 1:
            // A string holding JSON text. value and textValue call each other, and the depth limit
            // keeps this path from going on.
            return depth < 3 ? value(depth + 1).dump(-1, ' ', false, Json::error_handler_t::replace) : "{}";
        case 2: {
            std::string s;
            for (unsigned i = 0, n = pick(6); i < n; ++i)
                s += kTexts[pick(kTexts.size())];
            return s;
        }
        default:
            return kTexts[pick(kTexts.size())];
        }
    }

    Json value(int depth)
    {
        // Below depth 4 only kinds 0 to 5 remain, which excludes arrays and objects; kind 5 then
        // yields no nested value either, so the recursion ends.
        const unsigned kind = depth > 4 ? pick(6) : pick(9);
        switch (kind) {
        case 0: return nullptr;
        case 1: return pick(2) == 0;
        case 2: {
            const std::array<std::int64_t, 6> edge = {0, -1, 1, INT64_MAX, INT64_MIN, 0x1FFFFFF};
            // The random half runs from -1073741824 to 3221225471, so it also leaves the 32-bit
            // signed range.
            return pick(2) ? Json(edge[pick(edge.size())]) : Json(std::int64_t(m_rng()) - (1 << 30));
        }
        case 3: {
            const std::array<double, 6> edge = {0.0, -0.0, 1e300, -1e300, 2.0004, 7.0006};
            return pick(2) ? Json(edge[pick(edge.size())]) : Json(std::uniform_real_distribution<double>(-1e6, 1e6)(m_rng));
        }
        case 4: return std::uint64_t(UINT64_MAX - pick(3));
        case 5: return textValue(depth);
        case 6: {
            Json a = Json::array();
            for (unsigned i = 0, n = pick(7); i < n; ++i)
                a.push_back(value(depth + 1));
            return a;
        }
        // Kinds 7 and 8 both land here, making objects twice as likely as arrays. A key drawn
        // twice overwrites its value, so fewer than n members may result.
        default: {
            Json o = Json::object();
            for (unsigned i = 0, n = pick(8); i < n; ++i)
                o[kKeys[pick(kKeys.size())]] = value(depth + 1);
            return o;
        }
        }
    }

    std::string deep()
    {
        // Usually up to 3000 levels, one time in eight up to 200000. The nesting is written as
        // text in loops, so the generator itself does not recurse.
        const std::size_t depth = 1 + (pick(8) == 0 ? pick(200000) : pick(3000));
        const char *open = pick(2) ? "[" : "{\"content\":";
        std::string s;
        for (std::size_t i = 0; i < depth; ++i)
            s += open;
        s += "1";
        for (std::size_t i = 0; i < depth; ++i)
            s += open[0] == '[' ? "]" : "}";
        // Half the time the nested text becomes the "p" and "m" of a comment, so the depth sits
        // inside a list item.
        return pick(2) ? "[{\"p\":" + s + ",\"m\":" + s + ",\"id\":1}]" : s;
    }

    std::string randomBytes()
    {
        std::string s(pick(64), '\0');
        for (char &c : s)
            c = char(m_rng());
        return s;
    }

    void mutate(std::string &s)
    {
        // Makes one to four edits, and stops once the text is empty because there is no position
        // left to pick.
        for (unsigned k = 0, n = 1 + pick(4); k < n && !s.empty(); ++k) {
            const std::size_t at = pick(unsigned(s.size()));
            switch (pick(4)) {
            case 0: s[at] = char(m_rng()); break;
            case 1: s.erase(at, 1 + pick(8)); break;
            case 2: s.insert(at, kTexts[pick(kTexts.size())]); break;
            // substr makes a copy first, so the text can be inserted into itself.
            default: s.insert(at, s.substr(at, pick(32))); break;
            }
        }
    }

    std::mt19937 m_rng;
};

// Global because a signal handler receives nothing but the signal number. It must hold the input
// before the readers run on it.
std::string g_current;

void saveCurrent(int signal)
{
    std::ofstream("models-fuzz-crash.bin", std::ios::binary) << g_current;
    // With the default action restored, raising the signal again ends the process with the
    // original signal instead of entering this handler twice.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char **argv)
{
    double seconds = 5;
    std::uint32_t seed = std::random_device{}();
    const char *input = nullptr;
    for (int i = 1; i < argc; ++i) {
        // The lengths 10, 7 and 8 are those of the option names with their "=", and also where the
        // value starts.
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            seconds = std::atof(argv[i] + 10);
        else if (std::strncmp(argv[i], "--seed=", 7) == 0)
            seed = std::uint32_t(std::strtoul(argv[i] + 7, nullptr, 10));
        else if (std::strncmp(argv[i], "--input=", 8) == 0)
            input = argv[i] + 8;
        // Anything else (benchmark flags from scripts/bench) is ignored.
    }
    // Returns before the handlers are installed, so a replay that fails does not rewrite the saved
    // crash file.
    if (input) {
        std::ifstream file(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        tavik::fuzz::runModelReaders(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
        std::printf("replayed %s: ok\n", input);
        return 0;
    }
    // The handler runs on its own stack so a stack overflow is saved too.
    static std::array<char, 1 << 16> altStack;
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    struct sigaction sa{};
    sa.sa_handler = saveCurrent;
    // Without this flag the handler would run on the normal stack, which has no room left after an
    // overflow.
    sa.sa_flags = SA_ONSTACK;
    // SIGABRT covers broken promises and uncaught exceptions, SIGSEGV bad accesses and stack
    // overflow.
    sigaction(SIGABRT, &sa, nullptr);
    sigaction(SIGSEGV, &sa, nullptr);

    Generator generator(seed);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    std::size_t runs = 0;
    std::size_t bytes = 0;
    // The time is looked at between inputs only, so a slow last input can run past the end.
    while (std::chrono::steady_clock::now() < end) {
        g_current = generator.next();
        tavik::fuzz::runModelReaders(reinterpret_cast<const std::uint8_t *>(g_current.data()), g_current.size());
        ++runs;
        bytes += g_current.size();
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The printed seed can be given back with --seed to repeat the sequence.
    std::printf("model readers: %zu random inputs (%.1f MB) in %.1f s, seed %u, no broken promise\n", runs,
                double(bytes) / 1e6, elapsed, seed);
    return 0;
}
