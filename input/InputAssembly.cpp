#include "input/InputAssembly.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <memory>

#include "base/ByteSum.h"
#include "base/Cp1250.h"
#include "base/FileDescriptor.h"
#include "base/InputFailure.h"
#include "base/SystemCalls.h"
#include "base/SystemError.h"
#include "base/TextCodec.h"
#include "engine/DataChecker.h"
#include "input/FileSource.h"
#include "input/JoinedStream.h"
#include "input/VolumeNames.h"

namespace lorvik {

namespace {

constexpr std::size_t kBlockSize = 65536;
// A volume up to this size is checked on the calling thread: starting a
// second thread costs more than the check of so little data.
constexpr std::int64_t kCheckAlongsideFrom = 4 << 20;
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
constexpr std::string_view kEmptyInput = "Vstupní soubor má nulovou délku!"_w1250;

// Opens a volume for reading. Only a regular file can be a data file: a
// folder, a pipe or a device cannot (a pipe without a writer would hold the
// open forever, a device may never end), so the open itself does not wait.
// pSize, when given, receives the volume's size.
FileDescriptor OpenVolume(const std::string& strPath, std::int64_t* pSize = nullptr) {
    FileDescriptor volume = FileDescriptor::Open(strPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (System().Stat(volume.Get(), &st) != 0) ThrowSystemFailure(errno, strPath);
    if (!S_ISREG(st.st_mode)) ThrowSystemFailure(S_ISDIR(st.st_mode) ? EISDIR : EACCES, strPath);
    if (pSize) *pSize = st.st_size;
    ::fcntl(volume.Get(), F_SETFL, ::fcntl(volume.Get(), F_GETFL) & ~O_NONBLOCK);
    return volume;
}

bool VolumeExists(const std::string& strPath) {
    try {
        OpenVolume(strPath);
        return true;
    } catch (const InputFailure&) {
        return false;
    }
}

// A block taken from the stream for the next read goes back to it when the
// read fails before the block is handed over.
struct GiveBackUnused {
    CJoinedStream* pStream;
    char*& pBlock;
    ~GiveBackUnused() {
        if (pBlock) pStream->GiveBack(pBlock);
    }
};

}  // namespace

ErrorNumber InputAssembly::Assemble(const std::string& strPath, JoiningObserver* pAlongside) {
    m_pAlongside = pAlongside;
    try {
        std::int64_t nSize = 0;
        FileDescriptor first = WaitForMedium(strPath, &nSize);
        if (!first.IsOpen()) throw InputFailure(kErrorCancelled, strPath);

        // Paths are UTF-8; the protocol shows the name in Windows-1250.
        const std::string strName = Utf8ToCp1250(BaseName(strPath));
        if (!MatchesNameConvention(strName)) {
            ShowFailure("Jméno souboru neodpovídá konvenci nnnnnnnn.nnA!"_w1250, kErrorInvalidParameter);
            return kErrorInvalidParameter;
        }
        m_strFileName = strName;
        if (m_pAlongside == nullptr || !ReadInPlace(strPath, std::move(first), nSize)) {
            first = FileDescriptor();
            JoinVolumes(strPath);
        }
        if (OpenJoined()) return 0;
        // Empty data: the failure box comes as well, without a number, and
        // the check goes on over no data.
        Forget();
        ShowFailure("Nastala chyba při zpracování vstupního souboru!"_w1250, 0);
        return 0;
    } catch (const InputFailure& failure) {
        Forget();
        ShowFailure("Nastala chyba při zpracování vstupního souboru!"_w1250, failure.osError);
        return failure.osError;
    }
}

// Nothing of the input counts any more: a check alongside is thrown away.
void InputAssembly::Forget() {
    if (m_pStream) {
        m_pStream = nullptr;
        m_pAlongside->Abandon();
    }
    m_pSource.reset();
    m_pVolume = nullptr;
    m_pTemp.reset();
    m_strFileName.clear();
    m_wChecksum = 0;
}

void InputAssembly::ShowFailure(std::string_view strMessage, ErrorNumber nError) {
    m_strFailure = strMessage;
    if (nError != kErrorSuccess) {
        m_strFailure += "\r\n\r\nPopis: ";
        m_strFailure += GetSystemErrorText(nError);
        m_strFailure += "Číslo: "_w1250;
        m_strFailure += std::to_string(nError);
    }
    m_ui.EndWaitCursor();
    m_ui.MessageBox(MsgKind::Notice, m_strFailure, MsgIcon::Warning);
}

FileDescriptor InputAssembly::WaitForMedium(const std::string& strPath, std::int64_t* pSize) {
    for (;;) {
        try {
            return OpenVolume(strPath, pSize);
        } catch (const InputFailure&) {
            // Nobody to insert a medium: the input fails with the real cause.
            if (!m_ui.IsInteractive()) throw;
        }
        constexpr std::string_view kInsertMedium = "Vložte médium se souborem "_w1250;
        if (AskUser(MsgKind::InsertMedium, std::string(kInsertMedium) + Utf8ToCp1250(strPath) + "!",
                    MsgIcon::Information) == MsgAnswer::Cancel) {
            return {};
        }
    }
}

MsgAnswer InputAssembly::AskUser(MsgKind kind, std::string_view strText, MsgIcon icon) {
    m_ui.EndWaitCursor();
    const MsgAnswer answer = m_ui.MessageBox(kind, strText, icon);
    m_ui.BeginWaitCursor();
    return answer;
}

std::uint16_t InputAssembly::Checksum() {
    if (m_pVolume) {
        m_wChecksum = m_pVolume->SumOfAll();
        m_pVolume = nullptr;
    }
    return m_wChecksum;
}

ErrorNumber InputAssembly::FailDuringCheck(ErrorNumber nError) {
    Forget();
    ShowFailure("Nastala chyba při zpracování vstupního souboru!"_w1250, nError);
    return nError;
}

bool InputAssembly::ReadInPlace(const std::string& strPath, FileDescriptor&& volume, std::int64_t nSize) {
    // The same test as after joining the first volume: complete by itself,
    // or, with nobody to ask whether more follows, no further volume there.
    char last[kEndTestBytes];
    const bool bComplete =
        nSize >= static_cast<std::int64_t>(kEndTestBytes) &&
        volume.ReadAt(last, sizeof last, nSize - static_cast<std::int64_t>(kEndTestBytes)) == sizeof last &&
        EndsWithTrailer(std::string_view(last, sizeof last));
    if (!bComplete && (m_ui.IsInteractive() || VolumeExists(NextVolumePath(strPath)))) return false;

    m_bEmpty = nSize == 0;
    if (nSize >= kCheckAlongsideFrom) {
        ::posix_fadvise(volume.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        m_pStream = m_pAlongside->Start(std::move(volume), true);
        if (m_pStream) {
            HandOverInPlace(nSize);
            return true;
        }
        // No check alongside: the check reads the volume itself.
    }
    auto pVolume = std::make_unique<CVolumeSource>(std::move(volume), nSize);
    m_pVolume = pVolume.get();
    m_pSource = std::move(pVolume);
    return true;
}

// Reads the volume into the stream's blocks, up to the size it had when it
// was opened (a file that grows meanwhile is checked as it was then; one cut
// short ends early), and takes the byte sum of every byte on the way.
void InputAssembly::HandOverInPlace(std::int64_t nSize) {
    const FileDescriptor& volume = m_pStream->Data();
    ByteRoom ownBlock;  // for the bytes read while the check reads no more
    char* pHanded = nullptr;
    const GiveBackUnused giveBack{m_pStream, pHanded};
    for (std::int64_t nOffset = 0; nOffset < nSize;) {
        pHanded = m_pStream->TakeFreeBlock();
        if (pHanded == nullptr && ownBlock.data() == nullptr) ownBlock = ByteRoom(m_pStream->BlockSize());
        char* const pBlock = pHanded ? pHanded : ownBlock.data();
        const auto nWanted = static_cast<std::size_t>(
            std::min<std::int64_t>(nSize - nOffset, static_cast<std::int64_t>(m_pStream->BlockSize())));
        const std::size_t nRead = volume.ReadAt(pBlock, nWanted, nOffset);
        if (nRead == 0) break;
        m_wChecksum = static_cast<std::uint16_t>(m_wChecksum + ByteSum(pBlock, nRead));
        m_pStream->Written(pHanded, nRead);
        pHanded = nullptr;
        nOffset += static_cast<std::int64_t>(nRead);
        if (nRead < nWanted) break;  // cut short meanwhile: the data ends here
    }
}

void InputAssembly::JoinVolumes(const std::string& strPath) {
    m_pTemp = std::make_unique<TempFile>();
    if (m_pAlongside)
        m_pStream = m_pAlongside->Start(FileDescriptor::Open(m_pTemp->Path(), O_RDONLY | O_CLOEXEC), false);

    std::string strVolume = strPath;
    for (;;) {
        if (!WaitForMedium(strVolume).IsOpen()) throw InputFailure(kErrorCancelled, strVolume);
        if (AppendVolume(strVolume)) return;

        strVolume = NextVolumePath(strVolume);
        if (!m_ui.IsInteractive()) {
            // Nobody to ask: go on when the next volume is there.
            if (!VolumeExists(strVolume)) return;
            continue;
        }
        std::string strQuestion(kContinuesIn);
        strQuestion += Utf8ToCp1250(BaseName(strVolume));
        strQuestion += kContinuationNote;
        switch (AskUser(MsgKind::Continuation, strQuestion, MsgIcon::Question)) {
        case MsgAnswer::Yes: continue;
        case MsgAnswer::Cancel: throw InputFailure(kErrorCancelled, strVolume);
        default: return;  // No: check the data as it stands
        }
    }
}

// Copies one volume to the end of the temporary file; true when the joined
// data is complete with it.
bool InputAssembly::AppendVolume(const std::string& strPath) {
    const FileDescriptor temp = FileDescriptor::Open(m_pTemp->Path(), O_RDWR | O_APPEND | O_CLOEXEC);
    const FileDescriptor volume = OpenVolume(strPath);
    ::posix_fadvise(volume.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // Not cleared first: every byte used is read into it. While a check goes
    // along, a block of its stream is read into when one is free, and handed
    // over once written; the blocks are then the stream's size.
    const std::size_t nBlockSize = m_pStream ? m_pStream->BlockSize() : kBlockSize;
    const ByteRoom ownBlock(nBlockSize);
    std::int64_t nBlocks = 0;
    char* pHanded = nullptr;
    const GiveBackUnused giveBack{m_pStream, pHanded};
    for (;;) {
        if (pHanded == nullptr && m_pStream) pHanded = m_pStream->TakeFreeBlock();
        char* const pBlock = pHanded ? pHanded : ownBlock.data();
        const std::size_t nRead = volume.ReadSome(pBlock, nBlockSize);
        if (nRead == 0) break;
        temp.WriteAll(pBlock, nRead);
        m_wChecksum = static_cast<std::uint16_t>(m_wChecksum + ByteSum(pBlock, nRead));
        if (m_pStream) m_pStream->Written(pHanded, nRead);
        pHanded = nullptr;

        if (m_ui.HasDialog() && nBlocks % kBlocksPerProgressStep == 0) {
            if (CDataChecker::AskCancel(m_ui)) throw InputFailure(kErrorCancelled, strPath);
            // Characters are counted as 65536 for every block read so far.
            const std::int64_t nPrepared = static_cast<std::int64_t>(kBlockSize) * (nBlocks + 1);
            m_ui.SetResultText(std::string("Sestavuji datový soubor. Připraveno je ~"_w1250) +
                               std::to_string(nPrepared / 10000) + std::string("0000 znaků."_w1250));
            m_ui.Repaint();
            m_ui.RenewWaitCursor();
        }
        ++nBlocks;
    }

    // The end test looks at the last 50 bytes of everything joined so far.
    const std::int64_t nSize = temp.Size();
    if (nSize < static_cast<std::int64_t>(kEndTestBytes)) return false;
    char last[kEndTestBytes];
    if (temp.ReadAt(last, sizeof last, nSize - static_cast<std::int64_t>(kEndTestBytes)) != sizeof last) return false;
    return EndsWithTrailer(std::string_view(last, sizeof last));
}

// The joined data for the check: the stream the check alongside reads
// already, or the temporary file opened for reading.
bool InputAssembly::OpenJoined() {
    if (m_pStream) {
        if (m_pStream->WrittenSize() == 0) {
            m_ui.MessageBox(MsgKind::Notice, kEmptyInput, MsgIcon::Warning);
            return false;
        }
        if (m_pTemp) m_pStream->KeepTempFile(std::move(m_pTemp));
        m_pStream->Finish();
        m_pStream = nullptr;
        return true;
    }
    if (m_pSource) {  // the volume read where it is
        if (!m_bEmpty) return true;
        m_ui.MessageBox(MsgKind::Notice, kEmptyInput, MsgIcon::Warning);
        return false;
    }
    FileDescriptor joined = FileDescriptor::Open(m_pTemp->Path(), O_RDONLY | O_CLOEXEC);
    const std::int64_t nSize = joined.Size();
    if (nSize == 0) {
        m_ui.MessageBox(MsgKind::Notice, kEmptyInput, MsgIcon::Warning);
        return false;
    }
    ::posix_fadvise(joined.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    m_pSource = std::make_unique<CFileSource>(std::move(joined), nSize, std::move(m_pTemp));
    return true;
}

}  // namespace lorvik
