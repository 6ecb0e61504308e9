// Fuzz target: the whole check over arbitrary bytes, as assembled data. Every
// input must give a protocol: no crash, no hang, nothing undefined, no fault
// reported outside its line (see FuzzHarness.h for what is checked).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        lorvik::fuzz::CheckBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_check: %s\n", problem.c_str());
        __builtin_trap();
    }
    return 0;
}
