/*
 * Turns what a terminal encoder wrote, a series of kitty graphics commands or one sixel string,
 * back into 0xRRGGBB pixels, and reads the frame dump to compare them with. The two image readers
 * report the faults they check for in the error field of the Image, so a caller looks there before
 * using the pixels. The bytes from ReadDump go to DumpPixelUnder, which needs the full dump
 * because it reads both the picture and the colour table behind it.
 */
#include "tests/terminal/image_readers.h"

#include <zlib.h>

#include <fstream>
#include <iterator>

#include "platform/video.h"

namespace terminal_test {

namespace {

// Gathers six bits per character and emits a byte once eight are there, so count never exceeds 10.
// Padding is skipped and leftover bits are dropped: QUI= gives 18 bits, which make A and B and
// leave two over.
std::string Base64Decode(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    if (v < 0) continue;
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

}  // namespace

Image ReadKittyImage(std::string_view text) {
  Image image;
  std::string payload;
  std::size_t at = 0;
  bool first = true, last = false;
  while (!last) {
    if (text.compare(at, 3, "\x1b_G") != 0) {
      image.error = "no kitty command at byte " + std::to_string(at);
      return image;
    }
    const std::size_t end = text.find("\x1b\\", at);
    if (end == std::string_view::npos) {
      image.error = "a kitty command without its end";
      return image;
    }
    const std::string_view command = text.substr(at + 3, end - at - 3);
    const std::size_t semicolon = command.find(';');
    const std::string_view control = command.substr(0, semicolon);
    const std::string_view chunk = command.substr(semicolon + 1);
    if (chunk.size() > 4096) image.error = "a chunk of more than 4096 bytes";
    payload += chunk;
    for (std::size_t k = 0; k < control.size();) {
      const std::size_t comma = std::min(control.find(',', k), control.size());
      const std::string_view pair = control.substr(k, comma - k);
      const std::string key(pair.substr(0, pair.find('=')));
      const std::string value(pair.substr(pair.find('=') + 1));
      if (first) image.keys[key] = value;
      if (key == "q" && value != "2") image.error = "a chunk that asks for an answer";
      // Only m=0 ends the loop; a command without m leaves last as it was, so another command must
      // follow.
      if (key == "m") last = value == "0";
      k = comma + 1;
    }
    first = false;
    at = end + 2;
  }
  if (!image.error.empty()) return image;
  image.width = std::stoi(image.keys["s"]);
  image.height = std::stoi(image.keys["v"]);
  const std::string packed = Base64Decode(payload);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width * image.height) * 3);
  // On entry length is the room in rgb, on return the size written. Data that is too long fails by
  // the return code, data that is too short by the comparison.
  uLongf length = static_cast<uLongf>(rgb.size());
  if (uncompress(rgb.data(), &length, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      length != rgb.size()) {
    image.error = "the payload does not inflate to the image's size";
    return image;
  }
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    image.pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 |
                           rgb[i + 2]);
  }
  return image;
}

Image ReadSixel(std::string_view text) {
  Image image;
  std::map<int, std::uint32_t> registers;
  if (text.compare(0, 2, "\x1bP") != 0 || text.find('q') == std::string_view::npos) {
    image.error = "no sixel string";
    return image;
  }
  std::size_t at = text.find('q') + 1;
  auto number = [&]() {
    int value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at++] - '0');
    }
    return value;
  };
  auto skip = [&]() { ++at; };
  int x = 0, band = 0, colour = 0;
  while (at < text.size() && text[at] != '\x1b') {
    const char c = text[at];
    if (c == '"') {
      skip();
      number();
      skip();
      number();
      skip();
      image.width = number();
      skip();
      image.height = number();
      // The raster attributes must come before the pixel data: until they set the size, all
      // painting is clipped away.
      image.pixels.assign(static_cast<std::size_t>(image.width * image.height), kUnpainted);
    } else if (c == '#') {
      skip();
      colour = number();
      // A number alone selects a register; one followed by a semicolon also defines its colour,
      // from percentages that widen rounds: 50 becomes (12750 + 50) / 100 = 128.
      if (at < text.size() && text[at] == ';') {
        skip();
        const int space = number();
        skip();
        const int r = number();
        skip();
        const int g = number();
        skip();
        const int b = number();
        if (space != 2) image.error = "a colour register not in RGB";
        auto widen = [](int percent) {
          return static_cast<std::uint32_t>((percent * 255 + 50) / 100);
        };
        registers[colour] = widen(r) << 16 | widen(g) << 8 | widen(b);
      }
    } else if (c == '$') {
      // Back to the left edge of the same band, so that another colour can be added; clear bits
      // leave earlier pixels alone.
      x = 0;
      skip();
    } else if (c == '-') {
      x = 0;
      ++band;
      skip();
    } else {
      int repeat = 1;
      if (c == '!') {
        skip();
        repeat = number();
      }
      const int bits = text[at++] - '?';
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          // Bit 0 is the top row of a band six rows high. In a picture 200 high, band 33 starts at
          // row 198, so bits 2 to 5 fall outside and are dropped.
          const int y = band * 6 + bit;
          if ((bits >> bit & 1) != 0 && x < image.width && y < image.height) {
            image.pixels[static_cast<std::size_t>(y * image.width + x)] = registers[colour];
          }
        }
      }
    }
  }
  if (image.width == 0) image.error = "no raster attributes";
  return image;
}

std::vector<std::uint8_t> ReadDump(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  if (bytes.size() != 65'536 + 768) bytes.clear();
  return bytes;
}

std::uint32_t DumpPixelUnder(const std::vector<std::uint8_t>& dump, int x, int y, int width,
                             int height) {
  // Doubling keeps the centre, x + 1/2, in integers. At width 640, x = 639 gives 1279 * 320 / 1280
  // = 319, the last column.
  const auto sx = static_cast<std::size_t>((2 * x + 1) * 320 / (2 * width));
  const auto sy = static_cast<std::size_t>((2 * y + 1) * 200 / (2 * height));
  const std::size_t dac = 65'536 + std::size_t{dump[sy * 320 + sx]} * 3;
  return std::uint32_t{platform::WidenDacComponent(dump[dac])} << 16 |
         std::uint32_t{platform::WidenDacComponent(dump[dac + 1])} << 8 |
         platform::WidenDacComponent(dump[dac + 2]);
}

}  // namespace terminal_test
