// Pieces of the C++20 standard library that the core uses and that the
// libc++ of Debian's Emscripten (3.1.6) does not have yet. Included before
// every source of the web build; a library that has them wins.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {
// An array of n elements left uninitialised, as the standard's form does.
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}
}  // namespace std
#endif
