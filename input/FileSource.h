#pragma once

#include <cstdint>
#include <vector>

#include "engine/DataSource.h"

namespace lorvik {

// The joined data read from the temporary file strictly forward through a
// fixed window, so memory stays small whatever the file size. Reading stops
// at the size the file had when it was opened; a file cut short meanwhile
// simply ends early.
class CFileSource : public CDataSource {
public:
    CFileSource(int fd, std::int64_t nSize);  // takes the descriptor over
    ~CFileSource() override;
    CFileSource(const CFileSource&) = delete;
    CFileSource& operator=(const CFileSource&) = delete;

    std::string_view NextChunk() override;

private:
    int m_fd;
    std::int64_t m_nLeft;
    std::vector<char> m_window;
};

}  // namespace lorvik
