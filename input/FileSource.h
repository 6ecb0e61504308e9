#pragma once

#include <cstdint>
#include <memory>

#include "base/ByteRoom.h"
#include "base/FileDescriptor.h"
#include "engine/DataSource.h"
#include "input/TempFile.h"
#include "input/VolumeMap.h"

namespace lorvik {

// The joined data read from a file strictly forward through a fixed window,
// so memory stays small whatever the file size. Reading stops at the size
// the file had when it was opened; a file cut short meanwhile simply ends
// early. The temporary file, when the data is one, goes with the source: a
// check keeps its source until the next run or its end.
class FileSource : public DataSource {
public:
    FileSource(FileDescriptor file, std::int64_t byteCount, std::unique_ptr<TempFile> temp = nullptr);

    std::string_view NextChunk() override;

protected:
    std::uint16_t m_sum = 0;  // of the bytes handed out, when they are summed
    bool m_hasSum = false;

private:
    std::unique_ptr<TempFile> m_temp;  // removed after the descriptor is closed
    FileDescriptor m_file;
    std::int64_t m_left;
    ByteRoom m_window;
};

// A single volume that is the whole data, read where it is by the check
// itself: its byte sum is taken from the bytes as the check reads them.
class VolumeSource final : public FileSource {
public:
    VolumeSource(FileDescriptor volume, std::int64_t byteCount) : FileSource(std::move(volume), byteCount) {
        m_hasSum = true;
    }
    // The byte sum of the whole data; reads what the check left unread.
    std::uint16_t SumOfAll();
};

// Several volumes read where they are by the check itself, one after the
// other, each to its end, as a copy of them would take them. At the end of
// each the data so far is tested for its trailer record, and when it has
// none, the sequence says whether a next volume follows. Until that is
// decided for the last volume, the data is not whole: the check keeps its
// notices and faults until then. The byte sum is taken as the bytes are
// first read.
class VolumesSource final : public DataSource {
public:
    // windowSize: the size of the volumes known so far.
    VolumesSource(FileDescriptor first, std::unique_ptr<VolumeSequence> sequence, std::size_t windowSize);

    std::string_view NextChunk() override;
    bool IsWhole() const override { return m_whole; }
    // Reads the rest of the volumes now, for the byte sum and the end
    // tests; the check then reads on from them where it was.
    void AwaitWhole() override;
    // The byte sum of the whole data.
    std::uint16_t SumOfAll();
    // Whether the data holds no byte at all: reads until the first one.
    bool HoldsNoData();

private:
    // The next bytes of the volumes into room, taking the next volume
    // wherever one ends; 0 once the data is whole.
    std::size_t ReadOn(char* room, std::size_t size);
    // Room for reading ahead of the check.
    char* AheadRoom();

    VolumeMap m_volumes;
    std::unique_ptr<VolumeSequence> m_sequence;
    const FileDescriptor* m_current;  // the volume being read
    JoinedTail m_tail;
    std::int64_t m_read = 0;     // bytes of the volumes read
    std::int64_t m_readPos = 0;  // of the check
    std::uint16_t m_sum = 0;
    bool m_whole = false;
    bool m_cutShort = false;  // a volume read ahead ended early when read again
    ByteRoom m_window;
    ByteRoom m_ahead;
};

}  // namespace lorvik
