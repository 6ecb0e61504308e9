// The byte sum and the hand-over of a full buffer, out of line since they run
// once a mebibyte, not once a field.
#include "tools/generator/OutputBuffer.h"

namespace lorvik::gen {

std::uint32_t ByteSum(const char* data, std::size_t n) {
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    constexpr std::size_t kWordsPerFold = 128;  // 128 * 2 * 255 < 65536
    std::uint64_t total = 0;
    std::size_t i = 0;
    while (n - i >= 8) {
        std::uint64_t lanes = 0;
        for (std::size_t w = 0; w < kWordsPerFold && n - i >= 8; ++w, i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
        }
        total += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
    }
    for (; i < n; ++i) total += static_cast<unsigned char>(data[i]);
    return static_cast<std::uint32_t>(total);
}

void OutputBuffer::Flush() {
    if (m_used == 0) return;
    m_checksum = static_cast<std::uint16_t>(m_checksum + ByteSum(m_data.data(), m_used));
    m_bytes += m_used;
    m_sink.Write(std::string_view(m_data.data(), m_used));
    m_used = 0;
}

}  // namespace lorvik::gen
