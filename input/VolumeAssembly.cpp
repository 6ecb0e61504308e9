// Joining the volumes of a data file into one temporary file, with the byte
// sum of everything copied. A file too large for one medium continues in
// files whose last letter runs B, C, ...; after each volume the joined data
// is tested for a complete trailer record, and the next volume is asked for
// when it is missing.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Cp1250.h"
#include "engine/DataChecker.h"
#include "engine/TextCodec.h"
#include "input/ByteSum.h"
#include "input/InputFailure.h"
#include "input/JoinedStream.h"
#include "input/SystemError.h"
#include "input/TempFileGuard.h"
#include "input/VolumeNames.h"

namespace lorvik {

namespace {

constexpr std::size_t kBlockSize = 65536;
constexpr int kBlocksPerProgressStep = 10;

constexpr std::string_view kContinuesIn = "Předpokládám, že data pokračují v souboru: "_w1250;
constexpr std::string_view kContinuationNote =
    "\r\nZaložte médium s pokračovacím souborem a stiskněte tlačítko Ano (Yes).\r\n\r\n"
    "Máte pokračovací soubor?\r\n\r\n"
    "Poznámka\r\n"
    "Nemáte-li další soubor, zkontrolujte zda se v datech nachází koncová věta.\r\n"
    "Koncová věta musí být:\r\n"
    " - na samostatném řádku;\r\n"
    " - ukončena odřádkováním.\r\n"
    "Nepřípustné je ukončení celého souboru znakem EOF\r\n"
    "(v hexadecimálním editoru má EOF kód 0x1A)."_w1250;

[[noreturn]] void FailWithErrno(const std::string& strPath = {}) {
    throw InputFailure{static_cast<std::uint32_t>(ErrorFromErrno(errno, strPath))};
}

// A file descriptor closed when it goes out of scope.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Opens a volume for reading. Only a regular file can be a data file: a
// folder, a pipe or a device cannot (a pipe without a writer would hold the
// open forever, a device may never end), so the open itself does not wait.
int OpenVolume(const std::string& strPath) {
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    const bool bStat = ::fstat(fd, &st) == 0;
    if (!bStat || !S_ISREG(st.st_mode)) {
        const int nErrno = !bStat ? errno : S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        ::close(fd);
        errno = nErrno;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void WriteAll(int fd, const char* pData, std::size_t nSize) {
    while (nSize > 0) {
        const ssize_t nWritten = ::write(fd, pData, nSize);
        if (nWritten < 0) {
            if (errno == EINTR) continue;
            FailWithErrno();
        }
        if (nWritten == 0) {
            errno = ENOSPC;
            FailWithErrno();
        }
        pData += nWritten;
        nSize -= static_cast<std::size_t>(nWritten);
    }
}

}  // namespace

std::string CDataChecker::MakeTempFile() {
    const char* pszFolder = std::getenv("TMPDIR");
    std::string strTemplate = (pszFolder && *pszFolder) ? pszFolder : "/tmp";
    if (strTemplate.back() != '/') strTemplate += '/';
    const std::string strFolder = strTemplate;
    strTemplate += "SBUXXXXXX";
    std::vector<char> buffer(strTemplate.begin(), strTemplate.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) FailWithErrno(strFolder + "x");
    ::close(fd);
    return buffer.data();
}

bool CDataChecker::WaitForMedium(const std::string& strPath, CUiServices& ui) {
    for (;;) {
        const int fd = OpenVolume(strPath);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        // Nobody to insert a medium: the input fails with the real cause.
        if (!ui.IsInteractive()) FailWithErrno(strPath);
        constexpr std::string_view kInsertMedium = "Vložte médium se souborem "_w1250;
        if (AskUser(std::string(kInsertMedium) + Utf8ToCp1250(strPath) + "!", MsgButtons::OkCancel, MsgIcon::Information,
                    ui) == MsgAnswer::Cancel) {
            return false;
        }
    }
}

MsgAnswer CDataChecker::AskUser(std::string_view strText, MsgButtons buttons, MsgIcon icon, CUiServices& ui) {
    ui.EndWaitCursor();
    const MsgAnswer answer = ui.MessageBox(strText, buttons, icon);
    ui.BeginWaitCursor();
    return answer;
}

void CDataChecker::AssembleVolumes(const std::string& strPath, CUiServices& ui) {
    {
        // A stop signal between making the file and registering it would
        // leave the file behind.
        const CRegistrationWindow window;
        m_strTempPath = MakeTempFile();
        m_nTempSlot = RemoveOnSignal(m_strTempPath);
    }
    if (m_bCheckWhileJoining) StartCheckWhileJoining(ui);

    std::string strVolume = strPath;
    for (;;) {
        if (!WaitForMedium(strVolume, ui)) throw InputFailure{kErrorCancelled};
        if (AppendVolume(strVolume, ui)) return;

        strVolume = NextVolumePath(strVolume);
        if (!ui.IsInteractive()) {
            // Nobody to ask: go on when the next volume is there.
            const int fd = OpenVolume(strVolume);
            if (fd < 0) return;
            ::close(fd);
            continue;
        }
        std::string strQuestion(kContinuesIn);
        strQuestion += Utf8ToCp1250(BaseName(strVolume));
        strQuestion += kContinuationNote;
        switch (AskUser(strQuestion, MsgButtons::YesNoCancel, MsgIcon::Question, ui)) {
        case MsgAnswer::Yes: continue;
        case MsgAnswer::Cancel: throw InputFailure{kErrorCancelled};
        default: return;  // No: check the data as it stands
        }
    }
}

bool CDataChecker::AppendVolume(const std::string& strPath, CUiServices& ui) {
    const CFd temp(::open(m_strTempPath.c_str(), O_RDWR | O_APPEND | O_CLOEXEC));
    if (temp.Get() < 0) FailWithErrno(m_strTempPath);
    const CFd volume(OpenVolume(strPath));
    if (volume.Get() < 0) FailWithErrno(strPath);
    ::posix_fadvise(volume.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // Not cleared first: every byte used is read into it. While the check
    // runs alongside, a block of its stream is read into when one is free,
    // and handed over once written.
    // The blocks handed to a check that goes along are the stream's.
    const std::size_t nBlockSize = m_pJoining ? m_pJoining->BlockSize() : kBlockSize;
    const auto ownBlock = std::make_unique_for_overwrite<char[]>(nBlockSize);
    std::int64_t nBlocks = 0;
    char* pHanded = nullptr;
    for (;;) {
        if (pHanded == nullptr && m_pJoining) pHanded = m_pJoining->TakeFreeBlock();
        char* const pBlock = pHanded ? pHanded : ownBlock.get();
        const ssize_t nRead = ::read(volume.Get(), pBlock, nBlockSize);
        if (nRead < 0) {
            if (errno == EINTR) continue;
            FailWithErrno(strPath);
        }
        if (nRead == 0) break;
        WriteAll(temp.Get(), pBlock, static_cast<std::size_t>(nRead));
        m_wChecksum = static_cast<std::uint16_t>(m_wChecksum + ByteSum(pBlock, static_cast<std::size_t>(nRead)));
        if (m_pJoining) m_pJoining->Written(pHanded, static_cast<std::size_t>(nRead));
        pHanded = nullptr;

        if (ui.HasDialog() && nBlocks % kBlocksPerProgressStep == 0) {
            if (AskCancel(ui)) throw InputFailure{kErrorCancelled};
            // Characters are counted as 65536 for every block read so far.
            const std::int64_t nPrepared = static_cast<std::int64_t>(kBlockSize) * (nBlocks + 1);
            ui.SetResultText(std::string("Sestavuji datový soubor. Připraveno je ~"_w1250) +
                             std::to_string(nPrepared / 10000) + std::string("0000 znaků."_w1250));
            ui.Repaint();
            ui.RenewWaitCursor();
        }
        ++nBlocks;
    }

    if (pHanded) m_pJoining->GiveBack(pHanded);

    // The end test looks at the last 50 bytes of everything joined so far.
    struct stat st {};
    if (::fstat(temp.Get(), &st) != 0) FailWithErrno(m_strTempPath);
    if (st.st_size < static_cast<off_t>(kEndTestBytes)) return false;
    char last[kEndTestBytes];
    const ssize_t nLast = ::pread(temp.Get(), last, sizeof last, st.st_size - static_cast<off_t>(kEndTestBytes));
    if (nLast != static_cast<ssize_t>(kEndTestBytes)) return false;
    return EndsWithTrailer(std::string_view(last, sizeof last));
}

}  // namespace lorvik
