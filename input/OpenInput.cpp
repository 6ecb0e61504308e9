// Making the data file available to the run: wait for the medium, test the
// name, join the volumes into a temporary file, and open that for reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/Cp1250.h"
#include "engine/DataChecker.h"
#include "engine/TextCodec.h"
#include "input/FileSource.h"
#include "input/JoinedStream.h"
#include "input/InputFailure.h"
#include "input/SystemError.h"
#include "input/TempFileGuard.h"
#include "input/VolumeNames.h"

namespace lorvik {

// Any earlier input is closed first, so nothing of it carries over. The steps then run from the
// medium and the name to joining and mapping; they report trouble by throwing InputFailure, which
// the one handler below turns into cleanup, a message and a return code.
int CDataChecker::OpenInput(const std::string& strPath, CUiServices& ui) {
    CloseInput();
    try {
        if (!WaitForMedium(strPath, ui)) throw InputFailure{kErrorCancelled};

        // Paths are UTF-8; the protocol shows the name in Windows-1250.
        const std::string strName = Utf8ToCp1250(BaseName(strPath));
        if (!MatchesNameConvention(strName)) {
            // Nothing has been joined yet and m_strFileName is still empty, so this way out needs
            // no second CloseInput.
            ShowInputError("Jméno souboru neodpovídá konvenci nnnnnnnn.nnA!"_w1250, kErrorInvalidParameter, ui);
            return kErrorInvalidParameter;
        }
        m_strFileName = strName;
        AssembleVolumes(strPath, ui);
        MapInput(ui);
        return 0;
    } catch (const InputFailure& failure) {
        // Must come before ShowInputError: CloseInput clears m_strInputError, which ShowInputError
        // then fills with the text that is to stay.
        CloseInput();
        ShowInputError("Nastala chyba při zpracování vstupního souboru!"_w1250, failure.osError, ui);
        return static_cast<int>(failure.osError);
    }
}

void CDataChecker::CloseInput() {
    AbandonCheckWhileJoining();
    AttachSource(nullptr, 0);
    // The file is deleted before its slot is released, so a signal between the two steps still
    // finds the path registered; the other order could leave the file behind.
    if (!m_strTempPath.empty()) ::unlink(m_strTempPath.c_str());  // a failure here is of no consequence
    ForgetOnSignal(m_nTempSlot);
    // ForgetOnSignal ignores -1, so a second CloseInput cannot release a slot that another file
    // has taken since.
    m_nTempSlot = -1;
    m_strTempPath.clear();
    m_strFileName.clear();
    m_strInputError.clear();
    m_wChecksum = 0;
}

void CDataChecker::MapInput(CUiServices& ui) {
    if (m_pJoining) {
        // The check is reading the joined data already.
        if (m_pJoining->WrittenSize() == 0) {
            ui.MessageBox("Vstupní soubor má nulovou délku!"_w1250, MsgButtons::Ok, MsgIcon::Warning);
            // Code 0 says that no system error lies behind the failure, so ShowInputError adds no
            // description or number.
            throw InputFailure{0};
        }
        m_pJoining->Finish();
        return;
    }
    AttachSource(nullptr, 0);
    const int fd = ::open(m_strTempPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw InputFailure{static_cast<std::uint32_t>(ErrorFromErrno(errno, m_strTempPath))};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Taken before close, which may overwrite errno.
        const int nError = ErrorFromErrno(errno);
        ::close(fd);
        throw InputFailure{static_cast<std::uint32_t>(nError)};
    }
    if (st.st_size == 0) {
        ::close(fd);
        ui.MessageBox("Vstupní soubor má nulovou délku!"_w1250, MsgButtons::Ok, MsgIcon::Warning);
        throw InputFailure{0};
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    AttachSource(std::make_unique<CFileSource>(fd, st.st_size), st.st_size);
}

void CDataChecker::ShowInputError(std::string_view strMessage, std::uint32_t nError, CUiServices& ui) {
    m_strInputError = strMessage;
    if (nError != 0 && nError != static_cast<std::uint32_t>(-1)) {
        m_strInputError += "\r\n\r\nPopis: ";
        m_strInputError += GetSystemErrorText(nError);
        m_strInputError += "Číslo: "_w1250;
        m_strInputError += std::to_string(nError);
    }
    ui.EndWaitCursor();
    ui.MessageBox(m_strInputError, MsgButtons::Ok, MsgIcon::Warning);
}

}  // namespace lorvik
