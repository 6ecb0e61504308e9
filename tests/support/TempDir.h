// A private folder for a test, removed with everything in it afterwards,
// and the whole-file reads and writes of the tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <random>
#endif

namespace lorvik::test {

// The variable that names the folder of the checks' temporary files: TMPDIR
// on POSIX systems, TMP (the first the system looks at) on Windows.
#ifdef _WIN32
inline constexpr const char* kTempFolderVariable = "TMP";
#else
inline constexpr const char* kTempFolderVariable = "TMPDIR";
#endif

inline void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    ::_putenv_s(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetVariable(const char* name) {
#ifdef _WIN32
    ::_putenv_s(name, "");
#else
    ::unsetenv(name);
#endif
}

// Under the system's temporary folder ($TMPDIR when set).
class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        std::random_device entropy;
        for (int attempt = 0; m_path.empty(); ++attempt) {
            if (attempt == 100) throw std::runtime_error("no test folder can be made");
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() / ("lorvik-test-" + std::to_string(entropy()));
            if (std::filesystem::create_directory(candidate)) m_path = candidate;
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "lorvik-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
        m_path = buffer.data();
#endif
    }
    ~TempDir() {
        std::error_code ec;
        // Folders made unreadable by a test must be opened up again first.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// How many temporary files of the checks (named SBU...) are in the folder.
inline int CheckTempFilesIn(const std::filesystem::path& folder) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        n += entry.path().filename().string().rfind("SBU", 0) == 0;
    }
    return n;
}

// A private temporary folder for the checks a test runs in this process:
// TMPDIR (on Windows TMP) names it while the object lives.
class CheckTempDir {
public:
    CheckTempDir() {
        if (const char* previous = std::getenv(kTempFolderVariable)) m_previous = previous;
        SetVariable(kTempFolderVariable, m_dir.Path().string());
    }
    ~CheckTempDir() {
        if (m_previous) {
            SetVariable(kTempFolderVariable, *m_previous);
        } else {
            UnsetVariable(kTempFolderVariable);
        }
    }
    CheckTempDir(const CheckTempDir&) = delete;
    CheckTempDir& operator=(const CheckTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_dir.Path(); }
    int FilesLeft() const { return CheckTempFilesIn(m_dir.Path()); }

private:
    TempDir m_dir;
    std::optional<std::string> m_previous;
};

// Makes or replaces the file with exactly these bytes.
inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The bytes of the file; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace lorvik::test
