/*
 * Turns failures into the program's error numbers, and those numbers into Czech texts.
 * ErrorNumberOfCurrentException sorts an exception by its type and hands errno values on to
 * ErrorFromErrno; GetSystemErrorText finds the text of a number in a constant table. The functions
 * share no changing state, but for ENOENT the answer can depend on which folders exist at the time
 * of the call.
 */
#include "base/SystemError.h"

#include <array>
#include <cerrno>
#include <new>
#include <system_error>

#include "base/Cp1250.h"
#include "base/InputFailure.h"
#include "base/SystemCalls.h"

namespace lorvik {

namespace {

struct ErrorText {
    ErrorNumber error;
    std::string_view text;
};

// The descriptions the program can give. The network range 2100-2999 has no
// texts of its own here and is looked up in the same table.
constexpr std::array<ErrorText, 24> kErrorTexts = {{
    {kErrorProgramFailure, "Nesprávná funkce.\r\n"_w1250},
    {kErrorFileNotFound, "Systém nemůže nalézt uvedený soubor.\r\n"_w1250},
    {kErrorPathNotFound, "Systém nemůže nalézt uvedenou cestu.\r\n"_w1250},
    {kErrorTooManyOpenFiles, "Systém nemůže otevřít soubor.\r\n"_w1250},
    {kErrorAccessDenied, "Přístup byl odepřen.\r\n"_w1250},
    {kErrorNotEnoughMemory, "Pro zpracování tohoto příkazu není dostatek paměti.\r\n"_w1250},
    {kErrorWriteProtected, "Médium je chráněno proti zápisu.\r\n"_w1250},
    {kErrorNotReady, "Zařízení není připraveno.\r\n"_w1250},
    {kErrorWriteFault, "Systém nemůže zapisovat na určené zařízení.\r\n"_w1250},
    {kErrorReadFault, "Systém nemůže číst z určeného zařízení.\r\n"_w1250},
    {kErrorGeneralFailure, "Zařízení připojené k systému nepracuje správně.\r\n"_w1250},
    {kErrorSharingViolation, "Proces nemá přístup k souboru, neboť jej používá jiný proces.\r\n"_w1250},
    {kErrorFileExists, "Soubor existuje.\r\n"_w1250},
    {kErrorInvalidParameter, "Parametr není správný.\r\n"_w1250},
    {kErrorDiskFull, "Na disku není dostatek místa.\r\n"_w1250},
    {kErrorInvalidName, "Syntaxe názvu souboru, adresáře nebo jmenovky svazku je nesprávná.\r\n"_w1250},
    {kErrorNameTooLong, "Název souboru nebo přípona je příliš dlouhá.\r\n"_w1250},
    {kErrorFileTooLarge, "Soubor je pro tuto operaci příliš velký.\r\n"_w1250},
    {kErrorInvalidFolderName, "Neplatný název adresáře.\r\n"_w1250},
    {kErrorDevice, "Požadavek nelze provést z důvodu chyby vstupně-výstupního zařízení.\r\n"_w1250},
    {kErrorCancelled, "Operace byla zrušena uživatelem.\r\n"_w1250},
    {kErrorFileCorrupt, "Soubor nebo adresář je poškozen a nelze jej číst.\r\n"_w1250},
    {kErrorNoSystemResources, "Nedostatek systémových prostředků k dokončení požadované služby.\r\n"_w1250},
    {kErrorUnresolvableName, "Systém nemohl přeložit název souboru.\r\n"_w1250},
}};

// True when the folder that would hold path exists.
bool ParentFolderExists(const std::string& path) {
    const std::size_t slash = LastSeparator(path);
    // An empty path has no separator either, so an ENOENT reported without a path counts as a
    // missing file.
    if (slash == std::string::npos) return true;  // the working folder
    // The root ("/", "C:\\") and a drive's working folder ("C:") keep
    // their separator.
    const bool keepSeparator = slash == 0 || path[slash] == ':' || (slash == 2 && path[1] == ':');
    // For "/tmp/a.txt" the question is about "/tmp", but for "/a.txt" it is about "/", as cutting
    // the separator there would leave an empty name. "C:\a.txt" asks about "C:\", because "C:"
    // alone means the drive's working folder.
    return IsFolder(path.substr(0, keepSeparator ? slash + 1 : slash));
}

}  // namespace

ErrorNumber ErrorFromErrno(int errnoCode, const std::string& path) {
    switch (errnoCode) {
    case 0: return kErrorGeneralFailure;  // a failure without a cause is still a failure
    case ENOENT: return ParentFolderExists(path) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EROFS: return kErrorWriteProtected;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        return kErrorNotReady;
    case EBUSY:
    case ETXTBSY:
    // On Linux EAGAIN has the same value as EWOULDBLOCK, so a separate case for it would not
    // compile there.
    case EWOULDBLOCK: return kErrorSharingViolation;
    case EEXIST: return kErrorFileExists;
    case EINVAL: return kErrorInvalidParameter;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return kErrorDiskFull;
    case ENAMETOOLONG: return kErrorNameTooLong;
    case EFBIG:
    case EOVERFLOW: return kErrorFileTooLarge;
    case EIO: return kErrorDevice;
    case ELOOP: return kErrorUnresolvableName;
    default: return kErrorGeneralFailure;
    }
}

// kErrorUncaughtException has no row in the table, so its text is empty too.
std::string GetSystemErrorText(ErrorNumber error) {
    if (error == kErrorSuccess) return {};
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.error == error) return std::string(entry.text);
    }
    return {};
}

// Rethrows the exception in flight to learn its type; with none in flight, the rethrow ends the
// process through std::terminate. The handlers for std::system_error and std::bad_alloc must stay
// above the one for std::exception, their base, which would otherwise take them and give 1.
ErrorNumber ErrorNumberOfCurrentException() noexcept {
    try {
        throw;
    } catch (const InputFailure& failure) {
        return failure.osError;
    } catch (const std::system_error& failure) {
        const std::error_category& category = failure.code().category();
        // Only values of these two categories are read as errno codes. A stream's failure, for
        // example, carries value 1 of the iostream category, which ErrorFromErrno would take for
        // EPERM on Linux and report as 5.
        if (category == std::generic_category() || category == std::system_category()) {
            // No path is known here, so ENOENT gives 2 and never 3.
            return ErrorFromErrno(failure.code().value());
        }
        return kErrorProgramFailure;
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    } catch (const std::exception&) {
        return kErrorProgramFailure;
    } catch (...) {
        return kErrorUncaughtException;
    }
}

}  // namespace lorvik
