#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/FileDescriptor.h"
#include "engine/DataSource.h"
#include "input/TempFile.h"

namespace lorvik {

// The joined data read from the temporary file strictly forward through a
// fixed window, so memory stays small whatever the file size. Reading stops
// at the size the file had when it was opened; a file cut short meanwhile
// simply ends early. The temporary file, when the data is one, goes with the
// source: a check keeps its source until the next run or its end.
class CFileSource : public CDataSource {
public:
    CFileSource(FileDescriptor file, std::int64_t nSize, std::unique_ptr<TempFile> pTemp = nullptr);

    std::string_view NextChunk() override;

private:
    std::unique_ptr<TempFile> m_pTemp;  // removed after the descriptor is closed
    FileDescriptor m_file;
    std::int64_t m_nLeft;
    std::vector<char> m_window;
};

}  // namespace lorvik
