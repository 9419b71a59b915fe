// libFuzzer entry (clang builds with -fsanitize=fuzzer).
#include "ModelFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tavik::fuzz::runModelReaders(data, size);
    return 0;
}
