/*
 * Turns a table of SDL scancode and key name pairs into an array indexed by scancode, so that
 * looking up a key event costs one bounds check and one read. The names are resolved through
 * FindPcKey when the array is built, on the first lookup, and not again after that. The pairs
 * themselves can also be had as a span, in table order. The table is constant and the array is not
 * changed once built, so lookups need no set-up call and may come in any order.
 */
#include "host/window/scancode_table.h"

#include <array>

namespace host {

namespace {

// The array's length and element type are deduced from the list, so a new key needs one more line
// and no count to change; each entry has to be spelled as a ScancodeMapping for that to work.
// Scancodes must be unique here, since each has one slot in the index, but names need not be:
// "backslash" stands twice, so two physical keys give the same PC key. The order of the lines has
// no effect on lookups.
constexpr std::array kMappings = {
    ScancodeMapping{SDL_SCANCODE_ESCAPE, "esc"},
    ScancodeMapping{SDL_SCANCODE_1, "1"},
    ScancodeMapping{SDL_SCANCODE_2, "2"},
    ScancodeMapping{SDL_SCANCODE_3, "3"},
    ScancodeMapping{SDL_SCANCODE_4, "4"},
    ScancodeMapping{SDL_SCANCODE_5, "5"},
    ScancodeMapping{SDL_SCANCODE_6, "6"},
    ScancodeMapping{SDL_SCANCODE_7, "7"},
    ScancodeMapping{SDL_SCANCODE_8, "8"},
    ScancodeMapping{SDL_SCANCODE_9, "9"},
    ScancodeMapping{SDL_SCANCODE_0, "0"},
    ScancodeMapping{SDL_SCANCODE_MINUS, "minus"},
    ScancodeMapping{SDL_SCANCODE_EQUALS, "equals"},
    ScancodeMapping{SDL_SCANCODE_BACKSPACE, "backspace"},
    ScancodeMapping{SDL_SCANCODE_TAB, "tab"},
    ScancodeMapping{SDL_SCANCODE_Q, "q"},
    ScancodeMapping{SDL_SCANCODE_W, "w"},
    ScancodeMapping{SDL_SCANCODE_E, "e"},
    ScancodeMapping{SDL_SCANCODE_R, "r"},
    ScancodeMapping{SDL_SCANCODE_T, "t"},
    ScancodeMapping{SDL_SCANCODE_Y, "y"},
    ScancodeMapping{SDL_SCANCODE_U, "u"},
    ScancodeMapping{SDL_SCANCODE_I, "i"},
    ScancodeMapping{SDL_SCANCODE_O, "o"},
    ScancodeMapping{SDL_SCANCODE_P, "p"},
    ScancodeMapping{SDL_SCANCODE_LEFTBRACKET, "lbracket"},
    ScancodeMapping{SDL_SCANCODE_RIGHTBRACKET, "rbracket"},
    ScancodeMapping{SDL_SCANCODE_RETURN, "enter"},
    ScancodeMapping{SDL_SCANCODE_LCTRL, "lctrl"},
    ScancodeMapping{SDL_SCANCODE_A, "a"},
    ScancodeMapping{SDL_SCANCODE_S, "s"},
    ScancodeMapping{SDL_SCANCODE_D, "d"},
    ScancodeMapping{SDL_SCANCODE_F, "f"},
    ScancodeMapping{SDL_SCANCODE_G, "g"},
    ScancodeMapping{SDL_SCANCODE_H, "h"},
    ScancodeMapping{SDL_SCANCODE_J, "j"},
    ScancodeMapping{SDL_SCANCODE_K, "k"},
    ScancodeMapping{SDL_SCANCODE_L, "l"},
    ScancodeMapping{SDL_SCANCODE_SEMICOLON, "semicolon"},
    ScancodeMapping{SDL_SCANCODE_APOSTROPHE, "apostrophe"},
    ScancodeMapping{SDL_SCANCODE_GRAVE, "grave"},
    ScancodeMapping{SDL_SCANCODE_LSHIFT, "lshift"},
    ScancodeMapping{SDL_SCANCODE_BACKSLASH, "backslash"},
    // On ISO keyboards the key beside Enter reports as "non-US #"; the PC sends 2Bh for it,
    // the code of the US backslash key in the same place.
    ScancodeMapping{SDL_SCANCODE_NONUSHASH, "backslash"},
    ScancodeMapping{SDL_SCANCODE_Z, "z"},
    ScancodeMapping{SDL_SCANCODE_X, "x"},
    ScancodeMapping{SDL_SCANCODE_C, "c"},
    ScancodeMapping{SDL_SCANCODE_V, "v"},
    ScancodeMapping{SDL_SCANCODE_B, "b"},
    ScancodeMapping{SDL_SCANCODE_N, "n"},
    ScancodeMapping{SDL_SCANCODE_M, "m"},
    ScancodeMapping{SDL_SCANCODE_COMMA, "comma"},
    ScancodeMapping{SDL_SCANCODE_PERIOD, "period"},
    ScancodeMapping{SDL_SCANCODE_SLASH, "slash"},
    ScancodeMapping{SDL_SCANCODE_RSHIFT, "rshift"},
    ScancodeMapping{SDL_SCANCODE_KP_MULTIPLY, "kpmultiply"},
    ScancodeMapping{SDL_SCANCODE_LALT, "lalt"},
    ScancodeMapping{SDL_SCANCODE_SPACE, "space"},
    ScancodeMapping{SDL_SCANCODE_CAPSLOCK, "capslock"},
    ScancodeMapping{SDL_SCANCODE_F1, "f1"},
    ScancodeMapping{SDL_SCANCODE_F2, "f2"},
    ScancodeMapping{SDL_SCANCODE_F3, "f3"},
    ScancodeMapping{SDL_SCANCODE_F4, "f4"},
    ScancodeMapping{SDL_SCANCODE_F5, "f5"},
    ScancodeMapping{SDL_SCANCODE_F6, "f6"},
    ScancodeMapping{SDL_SCANCODE_F7, "f7"},
    ScancodeMapping{SDL_SCANCODE_F8, "f8"},
    ScancodeMapping{SDL_SCANCODE_F9, "f9"},
    ScancodeMapping{SDL_SCANCODE_F10, "f10"},
    ScancodeMapping{SDL_SCANCODE_NUMLOCKCLEAR, "numlock"},
    ScancodeMapping{SDL_SCANCODE_SCROLLLOCK, "scrolllock"},
    ScancodeMapping{SDL_SCANCODE_KP_7, "kp7"},
    ScancodeMapping{SDL_SCANCODE_KP_8, "kp8"},
    ScancodeMapping{SDL_SCANCODE_KP_9, "kp9"},
    ScancodeMapping{SDL_SCANCODE_KP_MINUS, "kpminus"},
    ScancodeMapping{SDL_SCANCODE_KP_4, "kp4"},
    ScancodeMapping{SDL_SCANCODE_KP_5, "kp5"},
    ScancodeMapping{SDL_SCANCODE_KP_6, "kp6"},
    ScancodeMapping{SDL_SCANCODE_KP_PLUS, "kpplus"},
    ScancodeMapping{SDL_SCANCODE_KP_1, "kp1"},
    ScancodeMapping{SDL_SCANCODE_KP_2, "kp2"},
    ScancodeMapping{SDL_SCANCODE_KP_3, "kp3"},
    ScancodeMapping{SDL_SCANCODE_KP_0, "kp0"},
    ScancodeMapping{SDL_SCANCODE_KP_PERIOD, "kpperiod"},
    // Alt+Print Screen is the SysRq key; it sends 54h of its own.
    ScancodeMapping{SDL_SCANCODE_SYSREQ, "sysrq"},
    // The extra key of ISO keyboards, between left Shift and Z.
    ScancodeMapping{SDL_SCANCODE_NONUSBACKSLASH, "nonus"},
    ScancodeMapping{SDL_SCANCODE_F11, "f11"},
    ScancodeMapping{SDL_SCANCODE_F12, "f12"},
    ScancodeMapping{SDL_SCANCODE_KP_ENTER, "kpenter"},
    ScancodeMapping{SDL_SCANCODE_RCTRL, "rctrl"},
    ScancodeMapping{SDL_SCANCODE_KP_DIVIDE, "kpdivide"},
    ScancodeMapping{SDL_SCANCODE_PRINTSCREEN, "printscreen"},
    ScancodeMapping{SDL_SCANCODE_RALT, "ralt"},
    ScancodeMapping{SDL_SCANCODE_HOME, "home"},
    ScancodeMapping{SDL_SCANCODE_UP, "up"},
    ScancodeMapping{SDL_SCANCODE_PAGEUP, "pageup"},
    ScancodeMapping{SDL_SCANCODE_LEFT, "left"},
    ScancodeMapping{SDL_SCANCODE_RIGHT, "right"},
    ScancodeMapping{SDL_SCANCODE_END, "end"},
    ScancodeMapping{SDL_SCANCODE_DOWN, "down"},
    ScancodeMapping{SDL_SCANCODE_PAGEDOWN, "pagedown"},
    ScancodeMapping{SDL_SCANCODE_INSERT, "insert"},
    ScancodeMapping{SDL_SCANCODE_DELETE, "delete"},
    ScancodeMapping{SDL_SCANCODE_LGUI, "lwin"},
    ScancodeMapping{SDL_SCANCODE_RGUI, "rwin"},
    ScancodeMapping{SDL_SCANCODE_APPLICATION, "menu"},
    ScancodeMapping{SDL_SCANCODE_PAUSE, "pause"},
};

using ScancodeIndex = std::array<std::optional<PcKey>, SDL_NUM_SCANCODES>;

// Starts with every slot empty and fills those the table names, so a scancode without an entry
// stays at no key. If a scancode were listed twice, the later line would replace the earlier one.
ScancodeIndex BuildIndex() {
  ScancodeIndex index{};
  for (const ScancodeMapping& mapping : kMappings) {
    // The scancode is used as the index unchecked, which holds because the table uses SDL's own
    // constants, all below SDL_NUM_SCANCODES. For example, SDL_SCANCODE_A is 4, so slot 4 gets
    // what FindPcKey gives for "a".
    index[static_cast<std::size_t>(mapping.scancode)] = FindPcKey(mapping.pc_key);
  }
  return index;
}

}  // namespace

std::span<const ScancodeMapping> AllScancodeMappings() {
  // The span points into the constant table and its names are string literals, so both stay valid
  // for the whole run and the caller has nothing to free.
  return kMappings;
}

// The index is a local static: the first call builds it, and the language makes other threads
// calling at that moment wait until it is complete.
std::optional<PcKey> PcKeyForScancode(SDL_Scancode scancode) {
  static const ScancodeIndex index = BuildIndex();
  const auto at = static_cast<std::size_t>(scancode);
  // The array ends at SDL_NUM_SCANCODES - 1, so a value from there up has no slot and is answered
  // here before the read. A negative value would become a huge one in the unsigned cast and stop
  // here too.
  if (at >= index.size()) return std::nullopt;
  // An empty slot comes back as no key: F13 has no line in the table, so it gives none, and the
  // front end's HandleKey then drops the event.
  return index[at];
}

}  // namespace host
