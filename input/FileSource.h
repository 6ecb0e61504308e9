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
class CFileSource : public CDataSource {
public:
    CFileSource(FileDescriptor file, std::int64_t nSize, std::unique_ptr<TempFile> pTemp = nullptr);

    std::string_view NextChunk() override;

protected:
    std::uint16_t m_wSum = 0;  // of the bytes handed out, when they are summed
    bool m_bSum = false;

private:
    std::unique_ptr<TempFile> m_pTemp;  // removed after the descriptor is closed
    FileDescriptor m_file;
    std::int64_t m_nLeft;
    ByteRoom m_window;
};

// A single volume that is the whole data, read where it is by the check
// itself: its byte sum is taken from the bytes as the check reads them.
class CVolumeSource final : public CFileSource {
public:
    CVolumeSource(FileDescriptor volume, std::int64_t nSize) : CFileSource(std::move(volume), nSize) { m_bSum = true; }
    // The byte sum of the whole data; reads what the check left unread.
    std::uint16_t SumOfAll();
};

}  // namespace lorvik
