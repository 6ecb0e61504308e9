// A small writer of JSON text, for what the worker hands the page: objects,
// arrays, numbers and UTF-8 strings, written in order. The page's side is
// JSON.parse; nothing here reads JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lorvik::web {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The key of the next member of an object.
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view utf8);
    JsonWriter& Number(std::int64_t n);
    JsonWriter& Bool(bool b);
    // A value written already as JSON text.
    JsonWriter& Raw(std::string_view json);

    const std::string& Text() const { return m_text; }

private:
    void BeforeValue();

    std::string m_text;
    bool m_bFirst = true;  // no value yet in the object or array just begun
    bool m_bAfterKey = false;
};

}  // namespace lorvik::web
