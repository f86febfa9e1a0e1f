/*
 * Turns raw processor identification values into instruction-set flags and a brand string.
 * readCpuidSnapshot gathers the values and decodeCpuFeatures interprets them without touching the
 * processor. modelNameFromCpuInfo is a separate text parser that offers another source for the
 * name.
 */
#include "runtime/cpu_features.h"

#include <cstring>

#include "platform/os_cpuid.h"

namespace orvo {

namespace {
constexpr uint32_t kSse41 = 1u << 19;
constexpr uint32_t kFma = 1u << 12;
constexpr uint32_t kOsXsave = 1u << 27;
constexpr uint32_t kAvx = 1u << 28;
constexpr uint32_t kAvx2 = 1u << 5;       // leaf 7 EBX
constexpr uint64_t kXcr0SseAvx = 0x6;     // XMM and YMM state saved by the system
constexpr uint32_t kBrandFirst = 0x80000002u, kBrandLast = 0x80000004u;
}  // namespace

CpuFeatures decodeCpuFeatures(const CpuidSnapshot& s) {
    CpuFeatures f;
    if (s.maxBasicLeaf >= 1) {
        // Both state bits must be set. With xcr0 = 0x2 the YMM state is not preserved, so AVX,
        // AVX2 and FMA stay off whatever the processor reports.
        bool osAvx = (s.xcr0 & kXcr0SseAvx) == kXcr0SseAvx;
        f.sse41 = (s.leaf1Ecx & kSse41) != 0;
        f.avx = osAvx && (s.leaf1Ecx & (kOsXsave | kAvx)) == (kOsXsave | kAvx);
        uint32_t leaf7 = s.maxBasicLeaf >= 7 ? s.leaf7Ebx : 0;
        f.avx2 = f.avx && (leaf7 & kAvx2) != 0;
        f.fma = osAvx && (s.leaf1Ecx & (kFma | kOsXsave | kAvx)) == (kFma | kOsXsave | kAvx);
    }
    // The brand is taken only when all three leaves exist: 3 leaves of 16 bytes fill the 48
    // characters, and the 49th byte is the terminator.
    if (s.maxExtendedLeaf >= kBrandLast) std::memcpy(f.brand, s.brand, 48);
    f.brand[48] = 0;
    return f;
}

CpuidSnapshot readCpuidSnapshot() {
    CpuidSnapshot s;
    s.maxBasicLeaf = os::cpuid(0).eax;
    if (s.maxBasicLeaf >= 1) {
        os::CpuidRegisters r = os::cpuid(1);
        s.leaf1Ecx = r.ecx;
        s.leaf1Edx = r.edx;
        // XGETBV is an invalid instruction unless OSXSAVE is set, so this test has to come first.
        if (s.leaf1Ecx & kOsXsave) s.xcr0 = os::readXcr0();
    }
    // Intel processors answer a leaf above the maximum with data from another leaf, which would be
    // misread as feature bits.
    if (s.maxBasicLeaf >= 7) s.leaf7Ebx = os::cpuid(7, 0).ebx;
    s.maxExtendedLeaf = os::cpuid(0x80000000u).eax;
    // The extended range is valid only when its highest leaf has the high bit set.
    if ((s.maxExtendedLeaf & 0x80000000u) == 0) s.maxExtendedLeaf = 0;
    if (s.maxExtendedLeaf >= kBrandLast) {
        for (uint32_t leaf = kBrandFirst; leaf <= kBrandLast; ++leaf) {
            os::CpuidRegisters r = os::cpuid(leaf);
            // Each leaf fills four words, so leaf 0x80000003 goes to brand[4] through brand[7].
            uint32_t* out = s.brand + 4 * (leaf - kBrandFirst);
            out[0] = r.eax;
            out[1] = r.ebx;
            out[2] = r.ecx;
            out[3] = r.edx;
        }
    }
    return s;
}

std::string modelNameFromCpuInfo(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Advancing before the checks lets each continue below move on to the next line.
        pos = end + 1;
        if (line.compare(0, 10, "model name") != 0) continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        size_t b = line.find_first_not_of(" \t", colon + 1);
        // A blank value ends the search with an empty name; later entries are not tried.
        if (b == std::string::npos) return std::string();
        size_t e = line.find_last_not_of(" \t\r");
        std::string name = line.substr(b, e + 1 - b);
        if (name.size() > 48) name.resize(48);
        return name;
    }
    return std::string();
}

}  // namespace orvo
