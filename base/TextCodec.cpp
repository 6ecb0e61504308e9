#include "base/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace lorvik {

namespace {

class CIconv {
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    }
    ~CIconv() { iconv_close(m_cd); }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    // Converts text; a sequence that cannot be converted is replaced by "?"
    // in the output and skipped in the input (one byte at a time).
    std::string Convert(std::string_view text) {
        std::string out;
        out.reserve(text.size() * 2 + 16);
        char* pIn = const_cast<char*>(text.data());
        std::size_t nIn = text.size();
        char buffer[4096];
        while (nIn > 0) {
            char* pOut = buffer;
            std::size_t nOut = sizeof buffer;
            const std::size_t rc = iconv(m_cd, &pIn, &nIn, &pOut, &nOut);
            out.append(buffer, static_cast<std::size_t>(pOut - buffer));
            if (rc != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: an unmappable or broken sequence. Skip the rest
            // of a UTF-8 sequence together with its lead byte.
            out += '?';
            std::size_t skip = 1;
            while (skip < nIn && (static_cast<unsigned char>(pIn[skip]) & 0xC0) == 0x80) ++skip;
            pIn += skip;
            nIn -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

}  // namespace

std::string Cp1250ToUtf8(std::string_view text) {
    CIconv converter("UTF-8", "CP1250");
    return converter.Convert(text);
}

std::string Utf8ToCp1250(std::string_view text) {
    CIconv converter("CP1250", "UTF-8");
    return converter.Convert(text);
}

std::string Cp1250ToUtf8Lines(std::string_view text) {
    std::string utf8 = Cp1250ToUtf8(text);
    std::erase(utf8, '\r');
    return utf8;
}

}  // namespace lorvik
