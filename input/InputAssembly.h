// Making the data file available to a check: wait for the medium, test the
// name, join the volumes into a temporary file with their byte sum, and
// open that for reading. A file too large for one medium continues in files
// whose last letter runs B, C, ...; after each volume the joined data is
// tested for a complete trailer record, and the next volume is asked for
// when it is missing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/DataSource.h"
#include "base/FileDescriptor.h"
#include "base/SystemError.h"
#include "engine/UiServices.h"
#include "input/FileSource.h"
#include "input/TempFile.h"

namespace lorvik {

class CJoinedStream;

// A check that goes along with the joining: it is handed the joined blocks
// as they are read.
class JoiningObserver {
public:
    virtual ~JoiningObserver() = default;
    // The data file exists (the temporary file, or the single volume read
    // where it is): the check starts reading it, and takes data. nullptr,
    // with data left as it was, when no check can start alongside (no
    // thread to be had): the joining goes on alone.
    virtual CJoinedStream* Start(FileDescriptor&& data, bool bInPlace) = 0;
    // The joining failed, or the input turned out empty: the check is
    // thrown away.
    virtual void Abandon() = 0;
};

class InputAssembly {
public:
    explicit InputAssembly(CUiServices& ui) : m_ui(ui) {}

    // Joins the input at strPath, with pAlongside (or nullptr) going along.
    // Returns 0 with the data ready, or the error number of a failure after
    // showing it in a warning box (FailureText is that box's text). Empty
    // data is no failure of the program: the user is told, and the data to
    // check is none, without a file name.
    ErrorNumber Assemble(const std::string& strPath, JoiningObserver* pAlongside);

    // After a successful Assemble without a check alongside: the joined data.
    std::unique_ptr<CDataSource> TakeSource() { return std::move(m_pSource); }
    const std::string& FileName() const { return m_strFileName; }  // Windows-1250
    // The byte sum of the data; of a volume the check read itself, only
    // once the check is over (what it left unread is read now).
    std::uint16_t Checksum();
    // A read of the volume failed during the check: nothing of the input
    // counts, and the failure is shown as one of the joining. Returns the
    // error number.
    ErrorNumber FailDuringCheck(ErrorNumber nError);
    const std::string& FailureText() const { return m_strFailure; }

private:
    // Without a dialog, a volume that is the whole data by itself is checked
    // where it is, with no temporary copy; false for any other.
    // volume is the first volume, open, of nSize bytes.
    bool ReadInPlace(const std::string& strPath, FileDescriptor&& volume, std::int64_t nSize);
    void HandOverInPlace(std::int64_t nSize);
    void JoinVolumes(const std::string& strPath);
    bool AppendVolume(const std::string& strPath);
    // False for empty data.
    bool OpenJoined();
    // The volume opened for reading (with its size in *pSize), or none when
    // the user gave up waiting for it.
    FileDescriptor WaitForMedium(const std::string& strPath, std::int64_t* pSize = nullptr);
    MsgAnswer AskUser(MsgKind kind, std::string_view strText, MsgIcon icon);
    void ShowFailure(std::string_view strMessage, ErrorNumber nError);
    void Forget();

    CUiServices& m_ui;
    JoiningObserver* m_pAlongside = nullptr;
    CJoinedStream* m_pStream = nullptr;  // the stream of the check alongside, while it goes
    std::unique_ptr<TempFile> m_pTemp;
    std::unique_ptr<CDataSource> m_pSource;
    CVolumeSource* m_pVolume = nullptr;  // the volume the check reads itself, summing it
    bool m_bEmpty = false;
    std::string m_strFileName;
    std::uint16_t m_wChecksum = 0;
    std::string m_strFailure;
};

}  // namespace lorvik
