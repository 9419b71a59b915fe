/*
 * Reads total RAM with sysinfo() behind one replaceable shared reader, created on first use. A
 * reference from instance() outlives a setInstance() call only if someone else still owns the old
 * reader.
 */
#include "platform/SystemMemory.h"

#include <sys/sysinfo.h>

namespace tavik::platform {

namespace {
class SysinfoMemory final : public SystemMemory {
public:
    std::optional<quint64> totalPhysicalBytes() const override
    {
        struct sysinfo info {};
        if (sysinfo(&info) != 0)
            return std::nullopt;
        // totalram counts units of mem_unit bytes, so 2,000,000 units of 4096 make 8,192,000,000;
        // widening first keeps the product from overflowing 32 bits.
        const quint64 unit = info.mem_unit == 0 ? 1 : info.mem_unit;
        const quint64 total = static_cast<quint64>(info.totalram) * unit;
        if (total < 1)
            return std::nullopt;
        return total;
    }
};

std::shared_ptr<const SystemMemory> &slot()
{
    static std::shared_ptr<const SystemMemory> reader = systemMemoryReader();
    return reader;
}
} // namespace

std::shared_ptr<const SystemMemory> systemMemoryReader()
{
    return std::make_shared<SysinfoMemory>();
}

const SystemMemory &SystemMemory::instance() { return *slot(); }

void SystemMemory::setInstance(std::shared_ptr<const SystemMemory> reader)
{
    // Null puts the sysinfo reader back, so instance() has something to dereference.
    slot() = reader ? std::move(reader) : systemMemoryReader();
}

} // namespace tavik::platform
