// Making the data file available to a check: wait for the medium, test the
// name, join the volumes into a temporary file with their byte sum, and
// open that for reading; or, where nobody must be asked, read the volumes
// where they are. A file too large for one medium continues in files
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
#include "input/VolumeMap.h"

namespace lorvik {

class JoinedStream;

// A check that goes along with the joining: it is handed the joined blocks
// as they are read.
class JoiningObserver {
public:
    virtual ~JoiningObserver() = default;
    // The data file exists (the temporary file, or the single volume read
    // where it is): the check starts reading it, and takes data. nullptr,
    // with data left as it was, when no check can start alongside (no
    // thread to be had): the joining goes on alone.
    virtual JoinedStream* Start(FileDescriptor&& data, bool inPlace) = 0;
    // The joining failed, or the input turned out empty: the check is
    // thrown away.
    virtual void Abandon() = 0;
};

class InputAssembly {
public:
    explicit InputAssembly(UiServices& ui) : m_ui(ui) {}

    // Joins the input at path, with alongside (or nullptr) going along.
    // Returns 0 with the data ready, or the error number of a failure after
    // showing it in a warning box (FailureText is that box's text). Empty
    // data is no failure of the program: the user is told, and the data to
    // check is none, without a file name.
    ErrorNumber Assemble(const std::string& path, JoiningObserver* alongside);

    // After a successful Assemble without a check alongside: the joined data.
    std::unique_ptr<DataSource> TakeSource() { return std::move(m_source); }
    const std::string& FileName() const { return m_fileName; }  // Windows-1250
    // The byte sum of the data; of a volume the check read itself, only
    // once the check is over (what it left unread is read now).
    std::uint16_t Checksum();
    // A read of the volume failed during the check: nothing of the input
    // counts, and the failure is shown as one of the joining. Returns the
    // error number.
    ErrorNumber FailDuringCheck(ErrorNumber error);
    const std::string& FailureText() const { return m_failure; }

private:
    // Without a dialog, the data is checked where it lies, with no temporary
    // copy, when nobody must be asked about it: a volume that is the whole
    // data by itself, or, with nobody to ask, the volumes that follow it;
    // false when a question must be asked. volume is the first volume,
    // open, of byteCount bytes.
    bool ReadInPlace(const std::string& path, FileDescriptor&& volume, std::int64_t byteCount);
    void HandOverInPlace(std::int64_t byteCount);
    // Without a dialog and with nobody to ask, volumes that go on from the
    // first one are read where they are too: first (of firstSize bytes) and
    // next (of nextSize), both open, are the first two.
    void ReadVolumesInPlace(const std::string& path, FileDescriptor&& first, std::int64_t firstSize,
                            FileDescriptor&& next, std::int64_t nextSize);
    void HandOverVolumes(VolumeSequence& sequence);
    void JoinVolumes(const std::string& path);
    bool AppendVolume(const std::string& path);
    // False for empty data.
    bool OpenJoined();
    // The volume opened for reading (with its size in *size), or none when
    // the user gave up waiting for it.
    FileDescriptor WaitForMedium(const std::string& path, std::int64_t* size = nullptr);
    MsgAnswer AskUser(MsgKind kind, std::string_view content, MsgIcon icon);
    void ShowFailure(std::string_view message, ErrorNumber error);
    void Forget();

    UiServices& m_ui;
    JoiningObserver* m_alongside = nullptr;
    JoinedStream* m_stream = nullptr;  // the stream of the check alongside, while it goes
    std::unique_ptr<TempFile> m_temp;
    std::unique_ptr<DataSource> m_source;
    VolumeSource* m_volume = nullptr;    // the volume the check reads itself, summing it
    VolumesSource* m_volumes = nullptr;  // the volumes the check reads itself, summing them
    bool m_empty = false;
    std::string m_fileName;
    std::uint16_t m_checksum = 0;
    std::string m_failure;
};

}  // namespace lorvik
