/*
 * Builds the entries that tie option names to the variables receiving their values, and judges
 * whole-number values for the groups. An entry holds the variable's address, so the variable must
 * outlive the parse that fills it.
 */
#include "host/cli/option_groups.h"

#include <string>
#include <utility>

#include "host/run/option_values.h"

namespace host {

OptionEntry Flag(std::string name, bool& given, std::string help) {
  return {std::move(name), {}, std::move(help), &given, false};
}

OptionEntry Value(std::string name, std::string value_name, std::optional<std::string>& value,
                  std::string help) {
  return {std::move(name), std::move(value_name), std::move(help), &value, false};
}

OptionEntry ValueAfterEquals(std::string name, std::string value_name,
                             std::optional<std::string>& value, std::string help) {
  // The true lets AddOption accept the option with no value at all.
  return {std::move(name), std::move(value_name), std::move(help), &value, true};
}

// An empty result means `value` lies between min and max, both included.
std::string CheckWholeNumber(const std::string& option, const std::string& text,
                             const WholeNumberRange& range, std::uint64_t& value) {
  const std::string head = option + ": " + Quoted(text);
  switch (ParseWholeNumber(text, value)) {
    case NumberText::kNotANumber:
      return head + " is not a whole number in digits";
    case NumberText::kNegative:
      return head + ": " + range.what + " cannot be negative";
    case NumberText::kTooLarge:
      // Shares the refusal below: with a max of 100, 101 also ends as "more than 100".
      break;
    case NumberText::kOk:
      if (value < range.min) {
        return head + " is less than " + std::to_string(range.min) + range.unit;
      }
      if (value <= range.max) return {};
      break;
  }
  return head + " is more than " + std::to_string(range.max) + range.unit;
}

}  // namespace host
