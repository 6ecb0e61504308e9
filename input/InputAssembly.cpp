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
#include "engine/FailureTexts.h"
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

// What a batch job is told when nobody could be asked whether the data goes
// on; the name of the next volume follows.
constexpr std::string_view kNextVolumeTaken = "Data nekončí koncovou větou: připojuji pokračovací soubor "_w1250;
constexpr std::string_view kNextVolumeMissing =
    "Data nekončí koncovou větou a pokračovací soubor nebyl nalezen, kontroluji data tak, jak jsou: "_w1250;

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
// size, when given, receives the volume's size.
FileDescriptor OpenVolume(const std::string& path, std::int64_t* size = nullptr) {
    FileDescriptor volume = FileDescriptor::Open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (System().Stat(volume.Get(), &st) != 0) ThrowSystemFailure(errno, path);
    if (!S_ISREG(st.st_mode)) ThrowSystemFailure(S_ISDIR(st.st_mode) ? EISDIR : EACCES, path);
    if (size) *size = st.st_size;
    WaitOnReads(volume.Get());
    return volume;
}

// The volume opened, or none when it cannot be opened (it is not there).
FileDescriptor OpenIfThere(const std::string& path, std::int64_t* size = nullptr) {
    try {
        return OpenVolume(path, size);
    } catch (const InputFailure&) {
        return {};
    }
}

bool VolumeExists(const std::string& path) { return OpenIfThere(path).IsOpen(); }

// Where nobody can be asked whether the data goes on, the next volume is
// taken when it is there, and the user is told which way it went, as when
// the volumes are copied.
class UnaskedVolumes final : public VolumeSequence {
public:
    // next: the volume after the one at path, opened already.
    UnaskedVolumes(UiServices& ui, std::string path, FileDescriptor next)
        : m_ui(ui), m_path(std::move(path)), m_next(std::move(next)) {}

    FileDescriptor Next() override {
        m_path = NextVolumePath(m_path);
        FileDescriptor next = m_next.IsOpen() ? std::move(m_next) : OpenIfThere(m_path);
        m_ui.TellDecision(std::string(next.IsOpen() ? kNextVolumeTaken : kNextVolumeMissing) +
                          Utf8ToCp1250(BaseName(m_path)));
        return next;
    }

private:
    UiServices& m_ui;
    std::string m_path;  // of the volume read last
    FileDescriptor m_next;
};

// A block taken from the stream for the next read goes back to it when the
// read fails before the block is handed over.
struct GiveBackUnused {
    JoinedStream* stream;
    char*& block;
    ~GiveBackUnused() {
        if (block) stream->GiveBack(block);
    }
};

}  // namespace

ErrorNumber InputAssembly::Assemble(const std::string& path, JoiningObserver* alongside) {
    m_alongside = alongside;
    try {
        std::int64_t byteCount = 0;
        FileDescriptor first = WaitForMedium(path, &byteCount);
        if (!first.IsOpen()) throw InputFailure(kErrorCancelled, path);

        // Paths are UTF-8; the protocol shows the name in Windows-1250.
        const std::string name = Utf8ToCp1250(BaseName(path));
        if (!MatchesNameConvention(name)) {
            ShowFailure("Jméno souboru neodpovídá konvenci nnnnnnnn.nnA!"_w1250, kErrorInvalidParameter);
            return kErrorInvalidParameter;
        }
        m_fileName = name;
        if (m_alongside == nullptr || !ReadInPlace(path, std::move(first), byteCount)) {
            first = FileDescriptor();
            JoinVolumes(path);
        }
        if (OpenJoined()) return kErrorSuccess;
        // Empty data: the failure box comes as well, without a number, and
        // the check goes on over no data.
        Forget();
        ShowFailure(kInputFailedText, kErrorSuccess);
        return kErrorSuccess;
    } catch (const InputFailure& failure) {
        Forget();
        ShowFailure(kInputFailedText, failure.osError);
        return failure.osError;
    }
}

// Nothing of the input counts any more: a check alongside is thrown away.
void InputAssembly::Forget() {
    if (m_stream) {
        m_stream = nullptr;
        m_alongside->Abandon();
    }
    m_source.reset();
    m_volume = nullptr;
    m_volumes = nullptr;
    m_temp.reset();
    m_fileName.clear();
    m_checksum = 0;
}

void InputAssembly::ShowFailure(std::string_view message, ErrorNumber error) {
    m_failure = InputFailureNotice(message, error);
    m_ui.EndWaitCursor();
    m_ui.MessageBox(MsgKind::Notice, m_failure, MsgIcon::Warning);
}

FileDescriptor InputAssembly::WaitForMedium(const std::string& path, std::int64_t* size) {
    for (;;) {
        try {
            return OpenVolume(path, size);
        } catch (const InputFailure&) {
            // Nobody to insert a medium: the input fails with the real cause.
            if (!m_ui.IsInteractive()) throw;
        }
        constexpr std::string_view kInsertMedium = "Vložte médium se souborem "_w1250;
        if (AskUser(MsgKind::InsertMedium, std::string(kInsertMedium) + Utf8ToCp1250(path) + "!",
                    MsgIcon::Information) == MsgAnswer::Cancel) {
            return {};
        }
    }
}

MsgAnswer InputAssembly::AskUser(MsgKind kind, std::string_view content, MsgIcon icon) {
    m_ui.EndWaitCursor();
    const MsgAnswer answer = m_ui.MessageBox(kind, content, icon);
    m_ui.BeginWaitCursor();
    return answer;
}

std::uint16_t InputAssembly::Checksum() {
    if (m_volume) {
        m_checksum = m_volume->SumOfAll();
        m_volume = nullptr;
    }
    if (m_volumes) {
        m_checksum = m_volumes->SumOfAll();
        m_volumes = nullptr;
    }
    return m_checksum;
}

ErrorNumber InputAssembly::FailDuringCheck(ErrorNumber error) {
    Forget();
    ShowFailure(kInputFailedText, error);
    return error;
}

bool InputAssembly::ReadInPlace(const std::string& path, FileDescriptor&& volume, std::int64_t byteCount) {
    // The same test as after joining the first volume: complete by itself,
    // or, with nobody to ask whether more follows, read with the volumes
    // that follow it, or alone when no further volume is there.
    char last[kEndTestBytes];
    const bool complete =
        byteCount >= static_cast<std::int64_t>(kEndTestBytes) &&
        volume.ReadAt(last, sizeof last, byteCount - static_cast<std::int64_t>(kEndTestBytes)) == sizeof last &&
        EndsWithTrailer(std::string_view(last, sizeof last));
    if (!complete) {
        // Somebody must be asked whether more follows: the volumes are
        // copied, as the classic program does.
        if (m_ui.IsInteractive()) return false;
        const std::string nextPath = NextVolumePath(path);
        std::int64_t nextSize = 0;
        FileDescriptor next = OpenIfThere(nextPath, &nextSize);
        if (next.IsOpen()) {
            ReadVolumesInPlace(path, std::move(volume), byteCount, std::move(next), nextSize);
            return true;
        }
        m_ui.TellDecision(std::string(kNextVolumeMissing) + Utf8ToCp1250(BaseName(nextPath)));
    }

    m_empty = byteCount == 0;
    if (byteCount >= kCheckAlongsideFrom) {
        AdviseSequential(volume.Get());
        m_stream = m_alongside->Start(std::move(volume), true);
        if (m_stream) {
            HandOverInPlace(byteCount);
            return true;
        }
        // No check alongside: the check reads the volume itself.
    }
    auto volumePtr = std::make_unique<VolumeSource>(std::move(volume), byteCount);
    m_volume = volumePtr.get();
    m_source = std::move(volumePtr);
    return true;
}

// Reads the volume into the stream's blocks, up to the size it had when it
// was opened (a file that grows meanwhile is checked as it was then; one cut
// short ends early), and takes the byte sum of every byte on the way.
void InputAssembly::HandOverInPlace(std::int64_t byteCount) {
    const FileDescriptor& volume = m_stream->Data();
    ByteRoom ownBlock;  // for the bytes read while the check reads no more
    char* handed = nullptr;
    const GiveBackUnused giveBack{m_stream, handed};
    for (std::int64_t offset = 0; offset < byteCount;) {
        handed = m_stream->TakeFreeBlock();
        if (handed == nullptr && ownBlock.data() == nullptr) ownBlock = ByteRoom(m_stream->BlockSize());
        char* const block = handed ? handed : ownBlock.data();
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(byteCount - offset, static_cast<std::int64_t>(m_stream->BlockSize())));
        const std::size_t read = volume.ReadAt(block, wanted, offset);
        if (read == 0) break;
        m_checksum = static_cast<std::uint16_t>(m_checksum + ByteSum(block, read));
        m_stream->Written(handed, read);
        handed = nullptr;
        offset += static_cast<std::int64_t>(read);
        if (read < wanted) break;  // cut short meanwhile: the data ends here
    }
}

// Volumes read where they are: by the calling thread into the blocks of the
// stream while the check goes along, or, for little data or with no thread
// to be had, by the check itself. Either way each volume is read to its end,
// as a copy of it would be, and the data is whole once the end test passes
// or no further volume follows.
void InputAssembly::ReadVolumesInPlace(const std::string& path, FileDescriptor&& first, std::int64_t firstSize,
                                       FileDescriptor&& next, std::int64_t nextSize) {
    auto sequence = std::make_unique<UnaskedVolumes>(m_ui, path, std::move(next));
    // The size of the volumes known so far; further ones are not looked at
    // before the data reaches them.
    const std::int64_t known = firstSize + nextSize;
    AdviseSequential(first.Get());
    if (known >= kCheckAlongsideFrom) {
        m_stream = m_alongside->Start(std::move(first), true);
        if (m_stream) {
            HandOverVolumes(*sequence);
            return;
        }
    }
    auto source = std::make_unique<VolumesSource>(std::move(first), std::move(sequence),
                                                  static_cast<std::size_t>(std::max<std::int64_t>(known, 1)));
    // Empty volumes are passed over to the first byte, or to the end: empty
    // data is told before any check starts.
    m_empty = firstSize == 0 && source->HoldsNoData();
    m_volumes = source.get();
    m_source = std::move(source);
}

// Reads the volumes one after the other into the stream's blocks, each to its
// end, and takes the byte sum of every byte on the way. Where a volume ends
// without a complete trailer record at the end of the data so far, the
// sequence says whether a next one follows.
void InputAssembly::HandOverVolumes(VolumeSequence& sequence) {
    const FileDescriptor* volume = &m_stream->Data();
    JoinedTail tail;
    ByteRoom ownBlock;  // for the bytes read while the check reads no more
    char* handed = nullptr;
    const GiveBackUnused giveBack{m_stream, handed};
    for (;;) {
        handed = m_stream->TakeFreeBlock();
        if (handed == nullptr && ownBlock.data() == nullptr) ownBlock = ByteRoom(m_stream->BlockSize());
        char* const block = handed ? handed : ownBlock.data();
        const std::size_t read = volume->ReadSome(block, m_stream->BlockSize());
        if (read > 0) {
            m_checksum = static_cast<std::uint16_t>(m_checksum + ByteSum(block, read));
            tail.Add(block, read);
            m_stream->Written(handed, read);
            handed = nullptr;
            continue;
        }
        if (handed) {
            m_stream->GiveBack(handed);
            handed = nullptr;
        }
        FileDescriptor next;
        if (!tail.Complete()) next = sequence.Next();
        if (!next.IsOpen()) return;
        AdviseSequential(next.Get());
        volume = &m_stream->AddVolume(std::move(next));
    }
}

void InputAssembly::JoinVolumes(const std::string& path) {
    m_temp = std::make_unique<TempFile>();
    if (m_alongside)
        m_stream =
            m_alongside->Start(FileDescriptor::Open(m_temp->Path(), O_RDONLY | O_CLOEXEC | kOpenTemporary), false);

    std::string volumeText = path;
    for (;;) {
        if (!WaitForMedium(volumeText).IsOpen()) throw InputFailure(kErrorCancelled, volumeText);
        if (AppendVolume(volumeText)) return;

        volumeText = NextVolumePath(volumeText);
        if (!m_ui.IsInteractive()) {
            // Nobody to ask: go on when the next volume is there.
            const bool exists = VolumeExists(volumeText);
            m_ui.TellDecision(std::string(exists ? kNextVolumeTaken : kNextVolumeMissing) +
                              Utf8ToCp1250(BaseName(volumeText)));
            if (!exists) return;
            continue;
        }
        std::string question(kContinuesIn);
        question += Utf8ToCp1250(BaseName(volumeText));
        question += kContinuationNote;
        switch (AskUser(MsgKind::Continuation, question, MsgIcon::Question)) {
        case MsgAnswer::Yes: continue;
        case MsgAnswer::Cancel: throw InputFailure(kErrorCancelled, volumeText);
        default: return;  // No: check the data as it stands
        }
    }
}

// Copies one volume to the end of the temporary file; true when the joined
// data is complete with it.
bool InputAssembly::AppendVolume(const std::string& path) {
    const FileDescriptor temp = FileDescriptor::Open(m_temp->Path(), O_RDWR | O_APPEND | O_CLOEXEC | kOpenTemporary);
    const FileDescriptor volume = OpenVolume(path);
    AdviseSequential(volume.Get());

    // Not cleared first: every byte used is read into it. While a check goes
    // along, a block of its stream is read into when one is free, and handed
    // over once written; the blocks are then the stream's size.
    const std::size_t blockSize = m_stream ? m_stream->BlockSize() : kBlockSize;
    const ByteRoom ownBlock(blockSize);
    std::int64_t blocks = 0;
    char* handed = nullptr;
    const GiveBackUnused giveBack{m_stream, handed};
    for (;;) {
        if (handed == nullptr && m_stream) handed = m_stream->TakeFreeBlock();
        char* const block = handed ? handed : ownBlock.data();
        const std::size_t read = volume.ReadSome(block, blockSize);
        if (read == 0) break;
        temp.WriteAll(block, read);
        m_checksum = static_cast<std::uint16_t>(m_checksum + ByteSum(block, read));
        if (m_stream) m_stream->Written(handed, read);
        handed = nullptr;

        if (m_ui.HasDialog() && blocks % kBlocksPerProgressStep == 0) {
            if (CDataChecker::AskCancel(m_ui)) throw InputFailure(kErrorCancelled, path);
            // Characters are counted as 65536 for every block read so far.
            const std::int64_t prepared = static_cast<std::int64_t>(kBlockSize) * (blocks + 1);
            m_ui.SetResultText(std::string("Sestavuji datový soubor. Připraveno je ~"_w1250) +
                               std::to_string(prepared / 10000) + std::string("0000 znaků."_w1250));
            m_ui.Repaint();
            m_ui.RenewWaitCursor();
        }
        ++blocks;
    }

    // The end test looks at the last 50 bytes of everything joined so far.
    const std::int64_t byteCount = temp.Size();
    if (byteCount < static_cast<std::int64_t>(kEndTestBytes)) return false;
    char last[kEndTestBytes];
    if (temp.ReadAt(last, sizeof last, byteCount - static_cast<std::int64_t>(kEndTestBytes)) != sizeof last)
        return false;
    return EndsWithTrailer(std::string_view(last, sizeof last));
}

// The joined data for the check: the stream the check alongside reads
// already, or the temporary file opened for reading.
bool InputAssembly::OpenJoined() {
    if (m_stream) {
        if (m_stream->WrittenSize() == 0) {
            m_ui.MessageBox(MsgKind::Notice, kEmptyInput, MsgIcon::Warning);
            return false;
        }
        if (m_temp) m_stream->KeepTempFile(std::move(m_temp));
        m_stream->Finish();
        m_stream = nullptr;
        return true;
    }
    if (m_source) {  // the volume read where it is
        if (!m_empty) return true;
        m_ui.MessageBox(MsgKind::Notice, kEmptyInput, MsgIcon::Warning);
        return false;
    }
    FileDescriptor joined = FileDescriptor::Open(m_temp->Path(), O_RDONLY | O_CLOEXEC | kOpenTemporary);
    const std::int64_t byteCount = joined.Size();
    if (byteCount == 0) {
        m_ui.MessageBox(MsgKind::Notice, kEmptyInput, MsgIcon::Warning);
        return false;
    }
    AdviseSequential(joined.Get());
    m_source = std::make_unique<FileSource>(std::move(joined), byteCount, std::move(m_temp));
    return true;
}

}  // namespace lorvik
