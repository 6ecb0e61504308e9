// The sinks' writes, with the generator's own write loop (DataGenerator.cpp
// says why it does not use base/FileDescriptor).
#include "tools/generator/Sinks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace lorvik::gen {

namespace {

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than it was given; the loop goes on with the rest.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void FdSink::Write(std::string_view bytes) { WriteAll(m_fd, bytes); }

void StdioSink::Write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        // A short fwrite may leave errno at 0, which would read as success; EIO takes its place
        // then.
        throw std::system_error(errno ? errno : EIO, std::generic_category(), "fwrite");
    }
}

void VolumeSink::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t n = bytes.size();
        // Cuts are offsets in the whole file, and the last volume has none, so it takes all that
        // remains. With a first cut at 100, 30 bytes arriving at position 90 give 10 to the first
        // volume and 20 to the second.
        if (m_volume < m_cuts.size()) {
            n = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_cuts[m_volume] - m_pos));
        }
        WriteAll(m_fds[m_volume], bytes.substr(0, n));
        bytes.remove_prefix(n);
        m_pos += n;
        while (m_volume < m_cuts.size() && m_pos == m_cuts[m_volume]) ++m_volume;
    }
}

}  // namespace lorvik::gen
