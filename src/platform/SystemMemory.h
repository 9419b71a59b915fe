#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>

namespace tavik::platform {

// The machine's total physical memory, behind an interface so that the cache
// budget can be tested with made-up machines.
class SystemMemory {
public:
    virtual ~SystemMemory() = default;
    // Total physical memory in bytes; none when it cannot be read or is 0.
    virtual std::optional<quint64> totalPhysicalBytes() const = 0;

    static const SystemMemory &instance();
    // Tests replace the reader; null restores the system one.
    static void setInstance(std::shared_ptr<const SystemMemory> reader);
};

// The operating system's own reader.
std::shared_ptr<const SystemMemory> systemMemoryReader();

} // namespace tavik::platform
