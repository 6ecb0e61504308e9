/*
 * Converts text between Windows-1250, UTF-8 and UTF-16 by way of single code points. DecodeOne
 * reads UTF-8 and AppendUtf8 writes it for the public functions, which keep no state between
 * calls. Bad input is never reported: a replacement character takes its place and the conversion
 * goes on, while zero bytes inside a text are kept.
 */
#include "base/TextCodec.h"

#include <algorithm>
#include <array>

#include "base/Cp1250.h"

namespace lorvik {

namespace {

// Lies above U+10FFFF, so it cannot be mistaken for a decoded character, not even for U+0000.
constexpr char32_t kInvalid = 0xFFFFFFFF;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the UTF-8 sequence at text[pos] and advances pos past it. A
// sequence that is broken (a stray continuation byte, a lead byte without
// its continuation bytes, an overlong form, a surrogate, a value beyond
// U+10FFFF) gives kInvalid, and pos moves past its first byte and every
// continuation byte that follows.
char32_t DecodeOne(std::string_view text, std::size_t& pos) {
    // The caller must make sure that pos is inside text. Every call moves pos by at least one
    // byte, which is what lets the callers' loops end.
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t start = pos++;
    if (lead < 0x80) return lead;
    int follow = 0;
    char32_t cp = 0;
    char32_t least = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII. For C4 8D,
    // cp starts as 4 and becomes (4 << 6) | 0x0D = U+010D.
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        cp = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        follow = 2;
        cp = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        follow = -1;
    }
    bool valid = follow > 0;
    for (int i = 0; valid && i < follow; ++i) {
        // The byte that breaks the sequence is not consumed: C4 41 gives kInvalid, and the next
        // call still reads the "A".
        if (pos >= text.size() || !IsContinuation(static_cast<unsigned char>(text[pos]))) {
            valid = false;
            break;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    // The check against least catches overlong forms that the lead byte lets through: E0 80 80
    // decodes to 0, below 0x800.
    if (valid && cp >= least && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) return cp;
    pos = start + 1;
    while (pos < text.size() && IsContinuation(static_cast<unsigned char>(text[pos]))) ++pos;
    return kInvalid;
}

// Checks nothing itself: callers must not pass a surrogate or a value above U+10FFFF. U+20AC, for
// example, becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The Windows-1250 byte of a code point, or 0 when it has none.
char ByteOf(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    const auto found = std::find(kCp1250UpperHalf.begin(), kCp1250UpperHalf.end(), cp);
    if (cp > 0xFFFF || found == kCp1250UpperHalf.end()) return 0;
    // The position in the table is the byte's distance from 0x80, so index 0x1A gives 0x9A.
    return static_cast<char>(0x80 + (found - kCp1250UpperHalf.begin()));
}

}  // namespace

std::string Cp1250ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t cp = byte < 0x80 ? byte : kCp1250UpperHalf[byte - 0x80];
        // A zero in the table marks an unassigned byte, but byte 0 itself also arrives here as 0
        // and must stay a zero.
        if (cp == 0) {
            out += byte == 0 ? '\0' : '?';
        } else {
            AppendUtf8(out, cp);
        }
    }
    return out;
}

std::string Utf8ToCp1250(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t cp = DecodeOne(text, pos);
        const char byte = cp == kInvalid ? 0 : ByteOf(cp);
        // ByteOf gives 0 both for "no such byte" and for U+0000; testing cp keeps a real zero from
        // becoming "?".
        if (byte != 0 || cp == 0) {
            out += byte;
            continue;
        }
        // As for a broken sequence: the lead byte and every continuation
        // byte after it, also those beyond the character's own.
        out += '?';
        pos = start + 1;
        while (pos < text.size() && IsContinuation(static_cast<unsigned char>(text[pos]))) ++pos;
    }
    return out;
}

std::string Cp1250ToUtf8Lines(std::string_view text) {
    std::string utf8 = Cp1250ToUtf8(text);
    // Removes lone CRs as well as those before an LF. No other character is harmed, since
    // multi-byte UTF-8 sequences contain only bytes from 0x80 up.
    std::erase(utf8, '\r');
    return utf8;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = DecodeOne(text, pos);
        if (cp == kInvalid) cp = 0xFFFD;
        // Characters beyond U+FFFF need a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
        // give D83D and whose lower ten give DE00.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the most needed, as a surrogate pair makes four bytes from two
    // units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The increment consumes the low surrogate, so the loop does not meet it again as a
            // lone one.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate has no valid UTF-8 form; DecodeOne would reject its bytes.
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace lorvik
