#include "input/FileSource.h"

#include <algorithm>

#include "base/ByteSum.h"

namespace lorvik {

namespace {
constexpr std::size_t kWindowSize = 1 << 20;
}

// A small file needs no more room than its own size.
FileSource::FileSource(FileDescriptor file, std::int64_t byteCount, std::unique_ptr<TempFile> temp)
    : m_temp(std::move(temp)),
      m_file(std::move(file)),
      m_left(byteCount),
      m_window(static_cast<std::size_t>(std::clamp<std::int64_t>(byteCount, 1, kWindowSize))) {}

std::string_view FileSource::NextChunk() {
    if (m_left <= 0) return {};
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(m_left, kWindowSize));
    const std::size_t read = m_file.ReadSome(m_window.data(), wanted);
    if (read == 0) {
        m_left = 0;  // the file was cut short meanwhile: the data ends here
        return {};
    }
    m_left -= static_cast<std::int64_t>(read);
    if (m_hasSum) m_sum = static_cast<std::uint16_t>(m_sum + ByteSum(m_window.data(), read));
    return {m_window.data(), read};
}

std::uint16_t VolumeSource::SumOfAll() {
    while (!NextChunk().empty()) {}
    return m_sum;
}

}  // namespace lorvik
