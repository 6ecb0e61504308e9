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

namespace lorvik::test {

// Under the system's temporary folder ($TMPDIR when set).
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lorvik-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
        m_path = buffer.data();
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
// TMPDIR names it while the object lives.
class CheckTempDir {
public:
    CheckTempDir() {
        if (const char* previous = std::getenv("TMPDIR")) m_previous = previous;
        ::setenv("TMPDIR", m_dir.Path().c_str(), 1);
    }
    ~CheckTempDir() {
        if (m_previous) {
            ::setenv("TMPDIR", m_previous->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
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
