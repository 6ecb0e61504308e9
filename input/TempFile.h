// The temporary file of a check's joined input: a new file "SBU..." in the
// temporary folder ($TMPDIR, else /tmp), readable by its owner alone, removed
// when the check is done with it and also when the program is stopped by
// SIGINT or SIGTERM meanwhile.
#pragma once

#include <string>

namespace lorvik {

class TempFile {
public:
    // Makes the file; throws an InputFailure when it cannot.
    TempFile();
    ~TempFile();
    TempFile(TempFile&&) = delete;  // registered by its path: it stays where it is made

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_signalSlot = -1;
};

}  // namespace lorvik
