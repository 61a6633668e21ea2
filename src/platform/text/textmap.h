#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tandoril::text {

// The hash of a UTF-8 text, for maps looked up by a view of bytes without making a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A map keyed by UTF-8 text (exactly as given, blanks included), looked up by std::string_view.
template <typename T> using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

} // namespace tandoril::text
