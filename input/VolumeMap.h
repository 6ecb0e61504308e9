// The joined data as it lies in its volumes, when the volumes are read where
// they are instead of being copied into one file: each volume is opened
// once and kept open, and an offset in the joined data leads to the volume
// that holds it and the offset there. A volume's part of the joined data is
// what was read of it, from where the one before ended.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <limits>

#include "base/FileDescriptor.h"
#include "input/VolumeNames.h"

namespace lorvik {

class VolumeMap {
public:
    // Where an offset of the joined data lies.
    struct Place {
        const FileDescriptor* file = nullptr;
        std::int64_t offset = 0;                                       // in that volume
        std::int64_t left = std::numeric_limits<std::int64_t>::max();  // of the volume's part; the last has no end yet
    };

    VolumeMap() = default;
    VolumeMap(const VolumeMap&) = delete;
    VolumeMap& operator=(const VolumeMap&) = delete;

    // The next volume, whose part begins at start (where the data read so
    // far ends). The reference stays valid as long as the map.
    const FileDescriptor& Add(FileDescriptor volume, std::int64_t start);
    // The volume holding offset. An empty volume holds nothing: an offset
    // at its start lies in the next one.
    Place Locate(std::int64_t offset) const;
    // Up to byteCount bytes of the joined data from offset, within one
    // volume; fewer where that volume ends, or where it was cut short after
    // it was read.
    std::size_t ReadAt(char* buffer, std::size_t byteCount, std::int64_t offset) const;
    const FileDescriptor& First() const { return m_volumes.front().file; }

private:
    struct Volume {
        FileDescriptor file;
        std::int64_t start;
    };
    std::deque<Volume> m_volumes;  // never moves a volume, so references stay
};

// The last bytes of the joined data, carried from one volume into the next,
// so that the test whether the data ends with its trailer record sees the
// data as a whole however it is cut into volumes.
class JoinedTail {
public:
    void Add(const char* bytes, std::size_t byteCount);
    // The data so far ends with a complete trailer record.
    bool Complete() const;

private:
    std::array<char, kEndTestBytes> m_last{};
    std::size_t m_have = 0;  // at most kEndTestBytes
};

// Where the volumes are read in place, what decides at the end of the data
// read so far (that has no complete trailer record) whether a next volume
// follows: its file, opened, or none when the data ends here.
class VolumeSequence {
public:
    virtual ~VolumeSequence() = default;
    virtual FileDescriptor Next() = 0;
};

}  // namespace lorvik
