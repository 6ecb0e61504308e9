#pragma once

#include <cstdint>
#include <string>

namespace lorvik {

// One fault of the data as the protocol shows it.
struct ErrorEntry {
    std::string strDescription;  // the message, Windows-1250
    std::int64_t nLine = 0;      // 1-based number of the line
    int nColumn = 0;             // 0-based column of the first marked byte
    std::string strExcerpt;      // the data excerpt; empty when nothing was marked
};

}  // namespace lorvik
