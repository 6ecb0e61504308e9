#include "input/VolumeMap.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace lorvik {

const FileDescriptor& VolumeMap::Add(FileDescriptor volume, std::int64_t start) {
    m_volumes.push_back({std::move(volume), start});
    return m_volumes.back().file;
}

VolumeMap::Place VolumeMap::Locate(std::int64_t offset) const {
    // The last volume that begins at or before offset: of several that begin
    // at the same place, all but the last are empty.
    auto after = std::upper_bound(m_volumes.begin(), m_volumes.end(), offset,
                                  [](std::int64_t at, const Volume& volume) { return at < volume.start; });
    if (after == m_volumes.begin()) return {};
    const auto volume = std::prev(after);
    Place place;
    place.file = &volume->file;
    place.offset = offset - volume->start;
    if (after != m_volumes.end()) place.left = after->start - offset;
    return place;
}

std::size_t VolumeMap::ReadAt(char* buffer, std::size_t byteCount, std::int64_t offset) const {
    const Place place = Locate(offset);
    if (place.file == nullptr) return 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(byteCount), place.left));
    return place.file->ReadAt(buffer, wanted, place.offset);
}

void JoinedTail::Add(const char* bytes, std::size_t byteCount) {
    const std::size_t size = m_last.size();
    if (byteCount >= size) {
        std::memcpy(m_last.data(), bytes + byteCount - size, size);
        m_have = size;
        return;
    }
    // Keep the newest of the bytes held, then the new ones after them.
    const std::size_t kept = std::min(m_have, size - byteCount);
    std::memmove(m_last.data(), m_last.data() + m_have - kept, kept);
    std::memcpy(m_last.data() + kept, bytes, byteCount);
    m_have = kept + byteCount;
}

bool JoinedTail::Complete() const {
    return m_have == m_last.size() && EndsWithTrailer(std::string_view(m_last.data(), m_last.size()));
}

}  // namespace lorvik
