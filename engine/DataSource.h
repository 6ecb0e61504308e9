// Where the assembled bytes of a data file come from. The check reads them
// strictly forward, so a source hands them out in chunks: the whole buffer at
// once for data in memory, a fixed window at a time for a file, blocks as
// they are joined for a check that goes along with the joining.
#pragma once

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/ByteRoom.h"
#include "rules/fast/SoundStretch.h"

namespace lorvik {

class DataSource {
public:
    virtual ~DataSource() = default;
    // The next bytes of the data; an empty view at the end. The view stays
    // valid until the next call.
    virtual std::string_view NextChunk() = 0;
    // Whether the data is whole: no volume is still being joined. A fault or
    // a notice of the check counts only then, as data still being joined may
    // turn out unusable; until then the check keeps them.
    virtual bool IsWhole() const { return true; }
    // Returns once the data is whole; a source whose joining failed throws
    // here. The check reads on after this only when it must.
    virtual void AwaitWhole() {}
    // The header's values, once the check has read them: a source that
    // judges records ahead of the check needs them.
    virtual void PublishHeader(const SoundRecordContext& /*header*/) {}
    // Stretches of sound records found in the chunk handed out last, in the
    // order of their places in it; none by default.
    virtual std::span<const SoundStretch> SoundStretches() { return {}; }
};

// Bytes held in memory, handed out in one chunk. With guard pages on they
// are copied into a room of their own size that ends at one.
class MemorySource : public DataSource {
public:
    explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)) {
        if (GuardPagesOn() && !m_bytes.empty()) {
            m_guarded = ByteRoom(m_bytes.size());
            std::memcpy(m_guarded.data(), m_bytes.data(), m_bytes.size());
        }
    }
    std::string_view NextChunk() override {
        if (m_done) return {};
        m_done = true;
        if (m_guarded.data() != nullptr) return {m_guarded.data(), m_guarded.size()};
        return m_bytes;
    }

private:
    std::string m_bytes;
    ByteRoom m_guarded;
    bool m_done = false;
};

}  // namespace lorvik
