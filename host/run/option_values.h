// The values the command line takes, read strictly and shown safely. Only the forms the help
// names are numbers and times; whatever the user typed is echoed quoted, escaped and cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/random.h"

namespace host {

// HH:MM:SS or HH:MM:SS.hh, two digits a field.
std::optional<platform::TimeOfDay> ParseTimeOfDay(std::string_view text);

// How a number given on the command line reads. Only plain decimal digits count: no blanks,
// signs, other bases, exponents, "inf" or "nan", which the library conversions let through.
enum class NumberText { kOk, kNotANumber, kNegative, kTooLarge };
// A whole number: 0, 42, 007.
NumberText ParseWholeNumber(std::string_view text, std::uint64_t& value);
// A number with an optional fraction: 2, 2.5, 0.01.
NumberText ParseDecimal(std::string_view text, double& value);

// The shortest plain decimal that reads back as `value` (0.01, 2.5, 100), for a value in the
// range the command line takes.
std::string PlainDecimal(double value);

// A value the user gave, as messages show it: quoted, control characters escaped (\n, \x1b) and
// cut after 40 characters, so that a message stays one short line whatever was typed.
std::string Quoted(std::string_view text);

// Control characters escaped (\n, \x1b) and cut after `max_width` characters (a UTF-8
// sequence counts as one and is never split); `cut` tells whether anything was left off.
std::string Escaped(std::string_view text, std::size_t max_width, bool& cut);

// A file name as messages show it: control characters escaped, cut only when very long.
std::string ShownPath(const std::filesystem::path& path);

// `text` broken between words into lines of at most `width` columns (a longer word stands on
// a line of its own), each line after the first led by `indent` spaces, the first starting at
// `first_column`; the line breaks it has already are kept. For --help, read at 80 columns.
std::string WrapText(std::string_view text, std::size_t width, std::size_t indent = 0,
                     std::size_t first_column = 0);

}  // namespace host
