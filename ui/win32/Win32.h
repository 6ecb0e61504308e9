// What every file of the Win32 dialog takes from the system: windows.h as the
// dialog includes it, owners of the handles it makes (each deletes its handle
// once, on every way out), and the program's texts as the W calls take them.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The services' MessageBox is the program's own, not the system's macro.
#undef MessageBox

#include <string>
#include <string_view>
#include <utility>

#include "base/TextCodec.h"

namespace lorvik::win32 {

// Text between the program and the W calls: the program holds UTF-8 (file
// names) and Windows-1250 (its own texts), the system UTF-16.
inline std::wstring WideOf(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::wstring WideFromUtf8(std::string_view text) { return WideOf(Utf8ToUtf16(text)); }
inline std::string Utf8FromWide(std::wstring_view text) {
    return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}
// A program text (Windows-1250) for the W calls.
inline std::wstring Wide(std::string_view cp1250) { return WideFromUtf8(Cp1250ToUtf8(cp1250)); }

// An owned GDI object (a font): deleted when the owner ends or takes another.
template <typename Handle>
class GdiObject {
public:
    explicit GdiObject(Handle handle = nullptr) : m_handle(handle) {}
    ~GdiObject() { Reset(); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    void Reset(Handle handle = nullptr) {
        if (m_handle) DeleteObject(m_handle);
        m_handle = handle;
    }
    Handle Get() const { return m_handle; }

private:
    Handle m_handle;
};
using GdiFont = GdiObject<HFONT>;

// An owned icon loaded from the program's resources.
class OwnedIcon {
public:
    explicit OwnedIcon(HICON icon = nullptr) : m_icon(icon) {}
    ~OwnedIcon() {
        if (m_icon) DestroyIcon(m_icon);
    }
    OwnedIcon(const OwnedIcon&) = delete;
    OwnedIcon& operator=(const OwnedIcon&) = delete;

    HICON Get() const { return m_icon; }

private:
    HICON m_icon;
};

// A device context that the program made (the printer's from the print
// dialog), deleted at the end.
class OwnedDc {
public:
    explicit OwnedDc(HDC dc = nullptr) : m_dc(dc) {}
    ~OwnedDc() {
        if (m_dc) DeleteDC(m_dc);
    }
    OwnedDc(OwnedDc&& other) noexcept : m_dc(std::exchange(other.m_dc, nullptr)) {}
    OwnedDc(const OwnedDc&) = delete;
    OwnedDc& operator=(const OwnedDc&) = delete;
    OwnedDc& operator=(OwnedDc&&) = delete;

    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

// A font selected into a device context; the font that was selected before
// is put back when this ends, so that the selected font is no longer in use
// when it is deleted.
class FontSelection {
public:
    FontSelection(HDC dc, HFONT font) : m_dc(dc), m_previous(SelectObject(dc, font)) {}
    ~FontSelection() {
        if (Selected()) SelectObject(m_dc, m_previous);
    }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;

    bool Selected() const { return m_previous != nullptr && m_previous != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The face of the result box and its printout: 9-point "Courier New" at the
// vertical resolution of dc, in the default character set.
inline HFONT CreateRecapFont(HDC dc) {
    const int height = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
}

}  // namespace lorvik::win32
