#include "base/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace lorvik {

namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts text; a sequence that cannot be converted is replaced by "?"
    // in the output and skipped in the input (one byte at a time).
    std::string Convert(std::string_view text) {
        std::string out;
        out.reserve(text.size() * 2 + 16);
        char* inPtr = const_cast<char*>(text.data());
        std::size_t in = text.size();
        char buffer[4096];
        while (in > 0) {
            char* outPtr = buffer;
            std::size_t outNumber = sizeof buffer;
            const std::size_t rc = iconv(m_cd, &inPtr, &in, &outPtr, &outNumber);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (rc != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: an unmappable or broken sequence. Skip the rest
            // of a UTF-8 sequence together with its lead byte.
            out += '?';
            std::size_t skip = 1;
            while (skip < in && (static_cast<unsigned char>(inPtr[skip]) & 0xC0) == 0x80) ++skip;
            inPtr += skip;
            in -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

}  // namespace

std::string Cp1250ToUtf8(std::string_view text) {
    Iconv converter("UTF-8", "CP1250");
    return converter.Convert(text);
}

std::string Utf8ToCp1250(std::string_view text) {
    Iconv converter("CP1250", "UTF-8");
    return converter.Convert(text);
}

std::string Cp1250ToUtf8Lines(std::string_view text) {
    std::string utf8 = Cp1250ToUtf8(text);
    std::erase(utf8, '\r');
    return utf8;
}

}  // namespace lorvik
