/*
 * Translates the browser's name for a physical key into a key of the PC keyboard. A fixed table
 * pairs the browser's code with a PC key name, and the lookup goes in two steps: the code finds a
 * name here, then FindPcKey turns that name into the key itself. The screen and the front-end ask
 * it about a key event before queueing it, and drop the event when no key comes back. The table is
 * constant, so there is nothing to set up and no order of calls to keep.
 */
#include "host/web/dom_key_codes.h"

#include <array>

namespace host {

namespace {

// In the order of the PC keyboard's scan codes, as the window's table is.
constexpr std::array kMappings = {
    DomKeyMapping{"Escape", "esc"},
    DomKeyMapping{"Digit1", "1"},
    DomKeyMapping{"Digit2", "2"},
    DomKeyMapping{"Digit3", "3"},
    DomKeyMapping{"Digit4", "4"},
    DomKeyMapping{"Digit5", "5"},
    DomKeyMapping{"Digit6", "6"},
    DomKeyMapping{"Digit7", "7"},
    DomKeyMapping{"Digit8", "8"},
    DomKeyMapping{"Digit9", "9"},
    DomKeyMapping{"Digit0", "0"},
    DomKeyMapping{"Minus", "minus"},
    DomKeyMapping{"Equal", "equals"},
    DomKeyMapping{"Backspace", "backspace"},
    DomKeyMapping{"Tab", "tab"},
    DomKeyMapping{"KeyQ", "q"},
    DomKeyMapping{"KeyW", "w"},
    DomKeyMapping{"KeyE", "e"},
    DomKeyMapping{"KeyR", "r"},
    DomKeyMapping{"KeyT", "t"},
    DomKeyMapping{"KeyY", "y"},
    DomKeyMapping{"KeyU", "u"},
    DomKeyMapping{"KeyI", "i"},
    DomKeyMapping{"KeyO", "o"},
    DomKeyMapping{"KeyP", "p"},
    DomKeyMapping{"BracketLeft", "lbracket"},
    DomKeyMapping{"BracketRight", "rbracket"},
    DomKeyMapping{"Enter", "enter"},
    DomKeyMapping{"ControlLeft", "lctrl"},
    DomKeyMapping{"KeyA", "a"},
    DomKeyMapping{"KeyS", "s"},
    DomKeyMapping{"KeyD", "d"},
    DomKeyMapping{"KeyF", "f"},
    DomKeyMapping{"KeyG", "g"},
    DomKeyMapping{"KeyH", "h"},
    DomKeyMapping{"KeyJ", "j"},
    DomKeyMapping{"KeyK", "k"},
    DomKeyMapping{"KeyL", "l"},
    DomKeyMapping{"Semicolon", "semicolon"},
    DomKeyMapping{"Quote", "apostrophe"},
    DomKeyMapping{"Backquote", "grave"},
    DomKeyMapping{"ShiftLeft", "lshift"},
    DomKeyMapping{"Backslash", "backslash"},
    DomKeyMapping{"KeyZ", "z"},
    DomKeyMapping{"KeyX", "x"},
    DomKeyMapping{"KeyC", "c"},
    DomKeyMapping{"KeyV", "v"},
    DomKeyMapping{"KeyB", "b"},
    DomKeyMapping{"KeyN", "n"},
    DomKeyMapping{"KeyM", "m"},
    DomKeyMapping{"Comma", "comma"},
    DomKeyMapping{"Period", "period"},
    DomKeyMapping{"Slash", "slash"},
    DomKeyMapping{"ShiftRight", "rshift"},
    DomKeyMapping{"NumpadMultiply", "kpmultiply"},
    DomKeyMapping{"AltLeft", "lalt"},
    DomKeyMapping{"Space", "space"},
    DomKeyMapping{"CapsLock", "capslock"},
    DomKeyMapping{"F1", "f1"},
    DomKeyMapping{"F2", "f2"},
    DomKeyMapping{"F3", "f3"},
    DomKeyMapping{"F4", "f4"},
    DomKeyMapping{"F5", "f5"},
    DomKeyMapping{"F6", "f6"},
    DomKeyMapping{"F7", "f7"},
    DomKeyMapping{"F8", "f8"},
    DomKeyMapping{"F9", "f9"},
    DomKeyMapping{"F10", "f10"},
    DomKeyMapping{"NumLock", "numlock"},
    DomKeyMapping{"ScrollLock", "scrolllock"},
    DomKeyMapping{"Numpad7", "kp7"},
    DomKeyMapping{"Numpad8", "kp8"},
    DomKeyMapping{"Numpad9", "kp9"},
    DomKeyMapping{"NumpadSubtract", "kpminus"},
    DomKeyMapping{"Numpad4", "kp4"},
    DomKeyMapping{"Numpad5", "kp5"},
    DomKeyMapping{"Numpad6", "kp6"},
    DomKeyMapping{"NumpadAdd", "kpplus"},
    DomKeyMapping{"Numpad1", "kp1"},
    DomKeyMapping{"Numpad2", "kp2"},
    DomKeyMapping{"Numpad3", "kp3"},
    DomKeyMapping{"Numpad0", "kp0"},
    DomKeyMapping{"NumpadDecimal", "kpperiod"},
    DomKeyMapping{"IntlBackslash", "nonus"},
    DomKeyMapping{"F11", "f11"},
    DomKeyMapping{"F12", "f12"},
    DomKeyMapping{"NumpadEnter", "kpenter"},
    DomKeyMapping{"ControlRight", "rctrl"},
    DomKeyMapping{"NumpadDivide", "kpdivide"},
    DomKeyMapping{"PrintScreen", "printscreen"},
    DomKeyMapping{"AltRight", "ralt"},
    DomKeyMapping{"Home", "home"},
    DomKeyMapping{"ArrowUp", "up"},
    DomKeyMapping{"PageUp", "pageup"},
    DomKeyMapping{"ArrowLeft", "left"},
    DomKeyMapping{"ArrowRight", "right"},
    DomKeyMapping{"End", "end"},
    DomKeyMapping{"ArrowDown", "down"},
    DomKeyMapping{"PageDown", "pagedown"},
    DomKeyMapping{"Insert", "insert"},
    DomKeyMapping{"Delete", "delete"},
    DomKeyMapping{"MetaLeft", "lwin"},
    DomKeyMapping{"MetaRight", "rwin"},
    DomKeyMapping{"ContextMenu", "menu"},
    DomKeyMapping{"Pause", "pause"},
    // Older browsers name the Windows keys so.
    DomKeyMapping{"OSLeft", "lwin"},
    DomKeyMapping{"OSRight", "rwin"},
};

}  // namespace

// The span views the table itself, which is a constant of static storage, so a caller may keep it
// for as long as the program runs. Codes are unique in it but PC key names are not: "lwin" stands
// beside both MetaLeft and OSLeft, so a search by name has to expect more than one row.
std::span<const DomKeyMapping> AllDomKeyMappings() {
  return kMappings;
}

// The code names a position, not a letter: "KeyA" gives "a" even on a layout where that key types
// q.
std::optional<PcKey> PcKeyForDomCode(std::string_view code) {
  // A plain scan from the top, run once for a key event, so the rows can stay in scan-code order
  // instead of being sorted for a search.
  for (const DomKeyMapping& mapping : kMappings) {
    // The match is exact, case included: "ArrowUp" stops at the row holding "up" and returns
    // FindPcKey("up"), while "arrowup" matches nothing. The names must therefore be spelled as
    // pc_keys.h spells them.
    if (mapping.code == code) return FindPcKey(mapping.pc_key);
  }
  // Codes without a row end here, an empty one too.
  return std::nullopt;
}

}  // namespace host
