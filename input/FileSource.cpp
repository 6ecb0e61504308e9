#include "input/FileSource.h"

#include <algorithm>
#include <cstring>

#include "base/ByteSum.h"
#include "base/SystemCalls.h"

namespace lorvik {

namespace {
constexpr std::size_t kWindowSize = 1 << 20;
// Further volumes may be larger than the first ones, whose size sets the
// window of volumes read in place.
constexpr std::size_t kSmallestVolumesWindow = 1 << 16;
}  // namespace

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

VolumesSource::VolumesSource(FileDescriptor first, std::unique_ptr<VolumeSequence> sequence, std::size_t windowSize)
    : m_sequence(std::move(sequence)),
      m_current(&m_volumes.Add(std::move(first), 0)),
      m_window(std::clamp<std::size_t>(windowSize, kSmallestVolumesWindow, kWindowSize)) {}

std::size_t VolumesSource::ReadOn(char* room, std::size_t size) {
    while (!m_whole) {
        const std::size_t read = m_current->ReadSome(room, size);
        if (read > 0) {
            m_sum = static_cast<std::uint16_t>(m_sum + ByteSum(room, read));
            m_tail.Add(room, read);
            m_read += static_cast<std::int64_t>(read);
            return read;
        }
        // The volume is over: the data ends with it when it is complete, or
        // when no further volume follows.
        FileDescriptor next;
        if (!m_tail.Complete()) next = m_sequence->Next();
        if (!next.IsOpen()) {
            m_whole = true;
            m_sequence.reset();
            break;
        }
        AdviseSequential(next.Get());
        m_current = &m_volumes.Add(std::move(next), m_read);
    }
    return 0;
}

char* VolumesSource::AheadRoom() {
    if (m_ahead.data() == nullptr) m_ahead = ByteRoom(m_window.size());
    return m_ahead.data();
}

std::string_view VolumesSource::NextChunk() {
    char* const room = m_window.data();
    const std::size_t size = m_window.size();
    std::size_t got = 0;
    if (m_readPos < m_read) {
        // Read ahead already (for the byte sum and the end tests): again, from
        // the volume that holds it.
        if (m_cutShort) return {};
        const auto wanted =
            static_cast<std::size_t>(std::min<std::int64_t>(m_read - m_readPos, static_cast<std::int64_t>(size)));
        got = m_volumes.ReadAt(room, wanted, m_readPos);
        if (got == 0) {
            m_cutShort = true;  // cut short since: the data ends here
            return {};
        }
    } else {
        got = ReadOn(room, size);
        if (got == 0) return {};
    }
    m_readPos += static_cast<std::int64_t>(got);
    // The chunk ends where the room ends, so that with guard pages on a read
    // past it stops at once, also where a volume ends within a window.
    if (got < size && GuardPagesOn()) {
        std::memmove(room + size - got, room, got);
        return {room + size - got, got};
    }
    return {room, got};
}

void VolumesSource::AwaitWhole() {
    while (!m_whole) ReadOn(AheadRoom(), m_window.size());
}

std::uint16_t VolumesSource::SumOfAll() {
    AwaitWhole();
    return m_sum;
}

bool VolumesSource::HoldsNoData() {
    while (m_read == 0 && !m_whole) ReadOn(AheadRoom(), m_window.size());
    return m_read == 0;
}

}  // namespace lorvik
