#pragma once

#include <cstdint>
#include <memory>

#include "base/ByteRoom.h"
#include "base/FileDescriptor.h"
#include "engine/DataSource.h"
#include "input/TempFile.h"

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

}  // namespace lorvik
