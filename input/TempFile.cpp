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
    const std::string folder = TemporaryFolder();
    const std::string nameTemplate = folder + "SBUXXXXXX";
    std::vector<char> name(nameTemplate.begin(), nameTemplate.end());
    name.push_back('\0');
    // A stop signal between making the file and registering it would leave
    // the file behind.
    const RegistrationWindow window;
    const int fd = System().MakeTemp(name.data(), O_CLOEXEC);  // mode 0600
    // A failure is the folder's: a name in it stands for "a file there".
    if (fd < 0) ThrowSystemFailure(errno, folder + "x");
    System().Close(fd);  // the joining opens the file as it needs it
    m_path = name.data();
    m_signalSlot = RemoveOnSignal(m_path);
}

TempFile::~TempFile() {
    System().Unlink(m_path.c_str());  // a failure here is of no consequence
    ForgetOnSignal(m_signalSlot);
}

}  // namespace lorvik
