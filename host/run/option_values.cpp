#include "host/run/option_values.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "-0" and "-0.0" are no negative numbers, only badly written ones.
bool NegativeOf(std::string_view text, bool (*form)(std::string_view)) {
  return text.size() > 1 && text[0] == '-' && form(text.substr(1)) &&
         text.find_first_of("123456789") != std::string_view::npos;
}

bool IsDecimal(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return AllDigits(text);
  return AllDigits(text.substr(0, point)) && AllDigits(text.substr(point + 1));
}

}  // namespace

// Control characters escaped, cut after `max_width` characters; a UTF-8 sequence counts as one
// and is never split, and a stray byte of one counts as a character of its own.
std::string Escaped(std::string_view text, std::size_t max_width, bool& cut) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  std::size_t width = 0;
  cut = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // The whole UTF-8 sequence that starts here, and the code point it makes; 0 bytes when the
    // bytes are no valid sequence.
    const std::size_t length = (byte & 0xE0) == 0xC0   ? 2
                               : (byte & 0xF0) == 0xE0 ? 3
                               : (byte & 0xF8) == 0xF0 ? 4
                                                       : 0;
    std::uint32_t code = 0;
    bool valid = length > 0 && at + length <= text.size();
    if (valid) {
      code = byte & (0x7Fu >> length);
      for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) valid = false;
        code = code << 6 | (next & 0x3Fu);
      }
    }
    std::string piece;
    std::size_t taken = 1;
    if (byte == '\n') {
      piece = "\\n";
    } else if (byte == '\t') {
      piece = "\\t";
    } else if (byte == '\r') {
      piece = "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      piece = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    } else if (byte >= 0x80 && valid) {
      taken = length;
      // The C1 controls (a CSI among them) and the controls that turn text right to left
      // would act on the terminal the line is read in: shown by number.
      const bool control = (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
                           (code >= 0x2066 && code <= 0x2069);
      if (control) {
        piece = {'\\',
                 'u',
                 kHex[code >> 12 & 0xF],
                 kHex[code >> 8 & 0xF],
                 kHex[code >> 4 & 0xF],
                 kHex[code & 0xF]};
      } else {
        piece = std::string(text.substr(at, length));
      }
    } else {
      piece = std::string(1, static_cast<char>(byte));
    }
    // A character of several bytes shown as it is takes one column.
    const std::size_t columns = taken > 1 && piece.size() == taken ? 1 : piece.size();
    if (width + columns > max_width) {
      cut = true;
      break;
    }
    width += columns;
    shown += piece;
    at += taken;
  }
  return shown;
}

std::optional<platform::TimeOfDay> ParseTimeOfDay(std::string_view text) {
  if (text.size() != 8 && text.size() != 11) return std::nullopt;
  if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 4> fields{};
  for (std::size_t i = 0; i * 3 < text.size(); ++i) {
    const std::string_view digits = text.substr(i * 3, 2);
    if (!AllDigits(digits)) return std::nullopt;
    fields[i] = static_cast<std::uint8_t>((digits[0] - '0') * 10 + (digits[1] - '0'));
  }
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  return platform::TimeOfDay{fields[0], fields[1], fields[2], fields[3]};
}

NumberText ParseWholeNumber(std::string_view text, std::uint64_t& value) {
  if (NegativeOf(text, AllDigits)) return NumberText::kNegative;
  if (!AllDigits(text)) return NumberText::kNotANumber;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} ? NumberText::kOk : NumberText::kTooLarge;
}

NumberText ParseDecimal(std::string_view text, double& value) {
  if (NegativeOf(text, IsDecimal)) return NumberText::kNegative;
  if (!IsDecimal(text)) return NumberText::kNotANumber;
  // strtod, not from_chars: the browser build's C++ library has no floating-point from_chars.
  // The text is plain digits and a point by now, which every locale reads the same way.
  const std::string digits(text);
  errno = 0;
  value = std::strtod(digits.c_str(), nullptr);
  if (errno != ERANGE) return NumberText::kOk;
  // Out of range either way: past the largest double, or so small that it is 0 to us.
  if (std::isinf(value)) return NumberText::kTooLarge;
  value = 0;
  return NumberText::kOk;
}

std::string PlainDecimal(double value) {
  // Digits after the point, never an exponent: 20 of them hold any double from 0.01 up.
  char text[64];
  for (int decimals = 0; decimals <= 20; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

std::string Quoted(std::string_view text) {
  bool cut = false;
  // Appended, not "'" + ...: GCC 12 at -O3 sees a false overlap in the inserting operator+.
  std::string shown(1, '\'');
  shown += Escaped(text, 40, cut);
  shown += '\'';
  if (cut) shown += "...";
  return shown;
}

std::string ShownPath(const std::filesystem::path& path) {
  bool cut = false;
  std::string shown = Escaped(path.string(), 200, cut);
  return cut ? shown + "..." : shown;
}

std::string WrapText(std::string_view text, std::size_t width, std::size_t indent,
                     std::size_t first_column) {
  std::string wrapped;
  std::size_t column = first_column;
  bool line_has_words = false;
  const std::string lead(indent, ' ');
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    if (!word.empty()) {
      if (line_has_words && column + 1 + word.size() > width) {
        wrapped += '\n';
        wrapped += lead;
        column = indent;
        line_has_words = false;
      }
      if (line_has_words) {
        wrapped += ' ';
        ++column;
      }
      wrapped += word;
      column += word.size();
      line_has_words = true;
    }
    if (end < text.size() && text[end] == '\n') {
      wrapped += '\n';
      column = 0;
      line_has_words = false;
    }
    at = end + 1;
  }
  return wrapped;
}

}  // namespace host
