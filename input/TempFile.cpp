#include "input/TempFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/InputFailure.h"
#include "base/SystemCalls.h"
#include "base/TempFileGuard.h"

namespace lorvik {

TempFile::TempFile() {
    const char* pszFolder = std::getenv("TMPDIR");
    std::string strFolder = (pszFolder && *pszFolder) ? pszFolder : "/tmp";
    if (strFolder.back() != '/') strFolder += '/';
    const std::string strTemplate = strFolder + "SBUXXXXXX";
    std::vector<char> name(strTemplate.begin(), strTemplate.end());
    name.push_back('\0');
    // A stop signal between making the file and registering it would leave
    // the file behind.
    const CRegistrationWindow window;
    const int fd = System().MakeTemp(name.data(), O_CLOEXEC);  // mode 0600
    // A failure is the folder's: a name in it stands for "a file there".
    if (fd < 0) ThrowSystemFailure(errno, strFolder + "x");
    System().Close(fd);  // the joining opens the file as it needs it
    m_strPath = name.data();
    m_nSignalSlot = RemoveOnSignal(m_strPath);
}

TempFile::~TempFile() {
    System().Unlink(m_strPath.c_str());  // a failure here is of no consequence
    ForgetOnSignal(m_nSignalSlot);
}

}  // namespace lorvik
