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

// The part of the show whole, then its part alone: "message 3 of 16, crisp", "message 3 of 16".
std::vector<std::string_view> PhaseForms(std::string_view phase) {
  std::vector<std::string_view> forms;
  if (phase.empty()) return forms;
  forms.push_back(phase);
  if (const std::size_t comma = phase.find(','); comma != std::string_view::npos) {
    forms.push_back(phase.substr(0, comma));
  }
  return forms;
}

}  // namespace

std::string FitStatusLine(const StatusFacts& facts, int columns) {
  if (columns <= 0) return {};
  const std::string title(facts.title);
  const std::string time(facts.time);
  const std::string frame = std::to_string(facts.frame);
  std::vector<std::string> tails;
  // What of each tail stays when the part of the show takes the room of the keys' words.
  std::vector<std::string> kept;
  if (!facts.words.empty() && facts.words != "paused") {
    tails = {std::string(facts.words)};
    kept = tails;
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
    const std::string at_frame = "paused at frame " + frame + ":";
    kept = {at_frame, at_frame, at_frame, "paused at " + frame + ":", "paused:", "paused"};
  } else {
    tails = {"Esc ends the program, Ctrl+C stops it", "Esc ends, Ctrl+C stops", "Esc ends", ""};
    kept = {"Esc ends", "Esc ends", "Esc ends", ""};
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
  if (!note.empty()) {
    for (const std::string& tail : tails) {
      if (std::string form = joined({note, time, tail}); form.size() <= room) return form;
    }
  }
  for (std::size_t t = 0; t < tails.size(); ++t) {
    for (const bool titled : {true, false}) {
      std::string form = joined({titled ? std::string_view(title) : std::string_view(), time,
                                 tails[t]});
      if (form.size() > room) continue;
      // The part of the show after the line, whole or as its part alone (before its stage),
      // where a shorter form of the keys' words with the same state leaves room for it; the
      // title, the time and the state stay as they are.
      for (const std::string_view phase : PhaseForms(facts.phase)) {
        for (std::size_t shorter = t; shorter < tails.size(); ++shorter) {
          if (kept[shorter] != kept[t] || tails[shorter].rfind(kept[t], 0) != 0) continue;
          std::string with_phase =
              joined({titled ? std::string_view(title) : std::string_view(), time,
                      tails[shorter], "| " + std::string(phase)});
          if (with_phase.size() <= room) return with_phase;
        }
      }
      return form;
    }
  }
  return CutAtWord(joined({time, tails.back()}), room);
}

}  // namespace host
