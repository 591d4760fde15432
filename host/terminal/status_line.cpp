#include "host/terminal/status_line.h"

#include <vector>

namespace host {

namespace {

// `text` cut to `columns` at the last space that fits, its trailing separators dropped.
std::string CutAtWord(std::string_view text, std::size_t columns) {
  if (text.size() <= columns) return std::string(text);
  std::size_t end = columns;
  while (end > 0 && text[end] != ' ') --end;
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == ',' || text[end - 1] == ';' ||
                     text[end - 1] == ':')) {
    --end;
  }
  return std::string(text.substr(0, end));
}

}  // namespace

std::string FitStatusLine(const StatusFacts& facts, int columns) {
  if (columns <= 0) return {};
  const std::string title(facts.title);
  const std::string time(facts.time);
  const std::string frame = std::to_string(facts.frame);
  std::vector<std::string> tails;
  if (!facts.words.empty() && facts.words != "paused") {
    tails = {std::string(facts.words)};
  } else if (facts.paused) {
    tails = {
        "paused at frame " + frame +
            ": Ctrl+F9 resumes, Ctrl+F10 steps, Ctrl+F7 steps back; Esc ends the program, "
            "Ctrl+C stops it",
        "paused at frame " + frame +
            ": Ctrl+F9 resumes, Ctrl+F10 steps, Ctrl+F7 back; Esc ends, Ctrl+C stops",
        "paused at frame " + frame + ": Ctrl+F9 resumes, Ctrl+F10 steps, Ctrl+F7 back",
        "paused at " + frame + ": Ctrl+F9 resumes, Ctrl+F10 steps",
        "paused: Ctrl+F9 resumes",
        "paused",
    };
  } else {
    tails = {"Esc ends the program, Ctrl+C stops it", "Esc ends, Ctrl+C stops", "Esc ends", ""};
  }
  const std::string note(facts.note);
  const auto joined = [](std::initializer_list<std::string_view> parts) {
    std::string line;
    for (const std::string_view part : parts) {
      if (part.empty()) continue;
      if (!line.empty()) line += "  ";
      line += part;
    }
    return line;
  };
  const auto room = static_cast<std::size_t>(columns);
  // The forms from the longest down: a notice is shown while it lasts, with as many of the
  // keys' words as fit; then the program's name (which the line on standard error says too)
  // goes before the keys' words are cut, and the time and the state stay longest.
  std::vector<std::string> forms;
  if (!note.empty()) {
    for (const std::string& tail : tails) forms.push_back(joined({note, time, tail}));
  }
  for (const std::string& tail : tails) {
    forms.push_back(joined({title, time, tail}));
    forms.push_back(joined({time, tail}));
  }
  for (const std::string& form : forms) {
    if (form.size() <= room) return form;
  }
  return CutAtWord(joined({time, tails.back()}), room);
}

}  // namespace host
