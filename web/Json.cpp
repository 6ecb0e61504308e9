/*
 * Builds JSON text by appending to one string, with two flags instead of a stack of open
 * containers. Each value passes through BeforeValue, which settles the comma; opening a container
 * sets m_bFirst, and closing one clears it, since the closed container is itself a value of the
 * one around it. Nesting is not checked: the caller pairs Begin with End and follows each Key with
 * one value.
 */
#include "web/Json.h"

#include <cstdio>

namespace lorvik::web {

void JsonWriter::BeforeValue() {
    if (m_bAfterKey) {
        m_bAfterKey = false;
        return;
    }
    if (!m_bFirst) m_text += ',';
    m_bFirst = false;
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    m_text += '{';
    m_bFirst = true;
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    m_text += '}';
    m_bFirst = false;
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    m_text += '[';
    m_bFirst = true;
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    m_text += ']';
    m_bFirst = false;
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    // Written before the flag is set, or String would take the key for its own value and drop the
    // comma.
    String(key);
    m_text += ':';
    m_bAfterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
    BeforeValue();
    m_text += '"';
    for (const char c : utf8) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            m_text += '\\';
            m_text += c;
        } else if (b < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            m_text += escape;
        } else {
            m_text += c;
        }
    }
    m_text += '"';
    return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t n) {
    BeforeValue();
    m_text += std::to_string(n);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool b) {
    BeforeValue();
    m_text += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    m_text += json;
    return *this;
}

}  // namespace lorvik::web
