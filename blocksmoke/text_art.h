// Reading the text art that the frame table and the logo are drawn in, at compile time. A
// malformed picture is a compile error: the parsers throw, which a constant evaluation cannot.
#pragma once

#include <cstddef>
#include <string_view>

namespace blocksmoke::text_art {

// Walks a text line by line.
class Lines {
 public:
  constexpr explicit Lines(std::string_view text) : rest_(text) {}
  constexpr bool done() const { return rest_.empty(); }
  constexpr std::string_view Next() {
    const std::size_t end = rest_.find('\n');
    const std::string_view line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
    return line;
  }
  // The next line that is not empty; an empty view at the end of the text.
  constexpr std::string_view NextNonEmpty() {
    while (!done()) {
      if (const std::string_view line = Next(); !line.empty()) return line;
    }
    return {};
  }

 private:
  std::string_view rest_;
};

// A decimal number at the start of `text`, which is advanced past it.
constexpr std::size_t TakeNumber(std::string_view& text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') throw "art: number expected";
  std::size_t value = 0;
  while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    value = value * 10 + static_cast<std::size_t>(text.front() - '0');
    text.remove_prefix(1);
  }
  return value;
}

}  // namespace blocksmoke::text_art
