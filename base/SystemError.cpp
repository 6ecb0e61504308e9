#include "base/SystemError.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>

#include "base/Cp1250.h"

namespace lorvik {

namespace {

struct ErrorText {
    std::uint32_t nError;
    std::string_view text;
};

// The descriptions the program can give. The network range 2100-2999 has no
// texts of its own here and is looked up in the same table.
constexpr std::array<ErrorText, 24> kErrorTexts = {{
    {1, "Nesprávná funkce.\r\n"_w1250},
    {2, "Systém nemůže nalézt uvedený soubor.\r\n"_w1250},
    {3, "Systém nemůže nalézt uvedenou cestu.\r\n"_w1250},
    {4, "Systém nemůže otevřít soubor.\r\n"_w1250},
    {5, "Přístup byl odepřen.\r\n"_w1250},
    {8, "Pro zpracování tohoto příkazu není dostatek paměti.\r\n"_w1250},
    {19, "Médium je chráněno proti zápisu.\r\n"_w1250},
    {21, "Zařízení není připraveno.\r\n"_w1250},
    {29, "Systém nemůže zapisovat na určené zařízení.\r\n"_w1250},
    {30, "Systém nemůže číst z určeného zařízení.\r\n"_w1250},
    {31, "Zařízení připojené k systému nepracuje správně.\r\n"_w1250},
    {32, "Proces nemá přístup k souboru, neboť jej používá jiný proces.\r\n"_w1250},
    {80, "Soubor existuje.\r\n"_w1250},
    {87, "Parametr není správný.\r\n"_w1250},
    {112, "Na disku není dostatek místa.\r\n"_w1250},
    {123, "Syntaxe názvu souboru, adresáře nebo jmenovky svazku je nesprávná.\r\n"_w1250},
    {206, "Název souboru nebo přípona je příliš dlouhá.\r\n"_w1250},
    {223, "Soubor je pro tuto operaci příliš velký.\r\n"_w1250},
    {267, "Neplatný název adresáře.\r\n"_w1250},
    {1117, "Požadavek nelze provést z důvodu chyby vstupně-výstupního zařízení.\r\n"_w1250},
    {1223, "Operace byla zrušena uživatelem.\r\n"_w1250},
    {1392, "Soubor nebo adresář je poškozen a nelze jej číst.\r\n"_w1250},
    {1450, "Nedostatek systémových prostředků k dokončení požadované služby.\r\n"_w1250},
    {1921, "Systém nemohl přeložit název souboru.\r\n"_w1250},
}};

// True when the folder that would hold strPath exists.
bool ParentFolderExists(const std::string& strPath) {
    const std::size_t slash = strPath.find_last_of('/');
    if (slash == std::string::npos) return true;  // the working folder
    const std::string folder = slash == 0 ? "/" : strPath.substr(0, slash);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int ErrorFromErrno(int nErrno, const std::string& strPath) {
    switch (nErrno) {
    case 0: return kErrorGeneralFailure;  // a failure without a cause is still a failure
    case ENOENT: return ParentFolderExists(strPath) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EMFILE:
    case ENFILE: return 4;
    case ENOMEM: return 8;
    case EROFS: return 19;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return 21;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return kErrorSharingViolation;
    case EEXIST: return kErrorFileExists;
    case EINVAL: return kErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case ENAMETOOLONG: return 206;
    case EFBIG:
    case EOVERFLOW: return 223;
    case EIO: return 1117;
    case ELOOP: return 1921;
    case EINTR: return kErrorCancelled;
    default: return kErrorGeneralFailure;
    }
}

std::string GetSystemErrorText(std::uint32_t nError) {
    if (nError == 0) return {};
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.nError == nError) return std::string(entry.text);
    }
    return {};
}

}  // namespace lorvik
