/*
 * Turns a frame of 0xRRGGBB words into bytes for the terminal, appended to the caller's string;
 * nothing is written to the terminal here. The kitty and sixel encoders keep nothing between calls
 * and draw at the cursor, so the caller must place it first. ChafaEncoder instead keeps its canvas
 * and RGB buffer from frame to frame and moves the cursor itself for each row. The pixel arrays
 * must hold width x height words, row after row without padding.
 */
#include "host/terminal/pixel_encoders.h"

#include <chafa.h>
#include <zlib.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host {

namespace {

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes make a 24-bit value, cut into four 6-bit digits. One or two bytes left over are
// filled up with zero bits and padded with '=': the single byte 0xFF gives the digits 63 and 48,
// so "/w==".
void AppendBase64(std::string& out, const std::uint8_t* bytes, std::size_t length) {
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const std::uint32_t v =
        std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    // v has at most 24 bits, so this top digit needs no mask.
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  if (i < length) {
    const bool two = i + 1 < length;
    const std::uint32_t v =
        std::uint32_t{bytes[i]} << 16 | (two ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += two ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
}

void AppendNumber(std::string& out, int value) {
  out += std::to_string(value);
}

// The least sum of squared channel differences wins, and on a tie the lower register. The sum is
// at most 3 * 255 * 255 = 195075, well below the starting distance. The list may hold at most 256
// colours, or the index would not fit the result.
std::uint8_t NearestRegister(const std::vector<std::uint32_t>& colours, std::uint32_t colour) {
  std::uint8_t best = 0;
  int best_distance = 1 << 30;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    int distance = 0;
    for (const int shift : {16, 8, 0}) {
      const int d =
          static_cast<int>(colours[i] >> shift & 0xFF) - static_cast<int>(colour >> shift & 0xFF);
      distance += d * d;
    }
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return best;
}

}  // namespace

void KittyDeleteImage(int id, std::string& out) {
  out += "\x1b_Ga=d,d=I,i=";
  AppendNumber(out, id);
  out += ",q=2\x1b\\";
}

void EncodeKittyImage(const std::uint32_t* pixels, int width, int height, int columns, int rows,
                      int id, std::string& out) {
  // Widened before the multiplication, so that the product is not computed in int.
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  // compressBound is the worst case, so the output cannot run out of room. packed_length goes in
  // as the buffer's size and comes back as the bytes used; only those are encoded.
  uLongf packed_length = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<std::uint8_t> packed(packed_length);
  // Level 1: a nearest-neighbour picture is runs of repeated pixels, which the fastest level
  // packs nearly as well as the best.
  if (compress2(packed.data(), &packed_length, rgb.data(), static_cast<uLong>(rgb.size()), 1) !=
      Z_OK) {
    // Nothing has been appended yet, so a failure leaves `out` as it was, with no half-sent image.
    return;
  }
  std::string payload;
  AppendBase64(payload, packed.data(), packed_length);
  // The protocol takes the payload in chunks of at most 4096 bytes; m=1 on all but the last.
  constexpr std::size_t kChunk = 4096;
  std::size_t at = 0;
  do {
    // With >=, a payload that ends exactly on a chunk's edge gets no empty chunk after it: 8192
    // characters go as two chunks, the second marked last. 4096 is a multiple of four, so no
    // base64 group is split.
    const bool last = at + kChunk >= payload.size();
    out += "\x1b_G";
    // Only the first chunk describes the image: raw size in s and v, cells to cover in c and r.
    // C=1 keeps the cursor where it was.
    if (at == 0) {
      out += "a=T,i=";
      AppendNumber(out, id);
      out += ",p=1,C=1,f=24,o=z,s=";
      AppendNumber(out, width);
      out += ",v=";
      AppendNumber(out, height);
      out += ",c=";
      AppendNumber(out, columns);
      out += ",r=";
      AppendNumber(out, rows);
      out += ',';
    }
    // q=2 in every chunk: no answers, which would come back as input.
    out += last ? "q=2,m=0;" : "q=2,m=1;";
    // append stops at the payload's end, so the last chunk may be shorter.
    out.append(payload, at, kChunk);
    out += "\x1b\\";
    at += kChunk;
  } while (at < payload.size());
}

void EncodeSixelImage(const std::uint32_t* pixels, int width, int height, std::string& out) {
  const auto w = static_cast<std::size_t>(width);
  const std::size_t count = w * static_cast<std::size_t>(height);
  // Each colour's register, in the order the colours first come.
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> index(count);
  std::unordered_map<std::uint32_t, std::uint8_t> registers;
  // No masked colour has its top byte set, so the first pixel never matches this and is looked up.
  std::uint32_t last = ~std::uint32_t{0};
  std::uint8_t last_index = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t colour = pixels[i] & 0xFFFFFF;
    // Neighbouring pixels are often equal; a repeat skips the hash lookup.
    if (colour != last) {
      last = colour;
      const auto found = registers.find(colour);
      if (found != registers.end()) {
        last_index = found->second;
      } else if (colours.size() < 256) {
        last_index = static_cast<std::uint8_t>(colours.size());
        colours.push_back(colour);
        registers.emplace(colour, last_index);
      } else {
        // The choice is remembered, so the search through 256 registers runs once for each extra
        // colour, not for each pixel.
        last_index = NearestRegister(colours, colour);
        registers.emplace(colour, last_index);
      }
    }
    index[i] = last_index;
  }
  // P2 = 1: pixels not painted keep what is there; every pixel is painted anyway.
  out += "\x1bP0;1q\"1;1;";
  AppendNumber(out, width);
  out += ';';
  AppendNumber(out, height);
  for (std::size_t c = 0; c < colours.size(); ++c) {
    out += '#';
    AppendNumber(out, static_cast<int>(c));
    out += ";2";
    for (const int shift : {16, 8, 0}) {
      out += ';';
      // Sixel takes channels as per cents. Adding 127 rounds to the nearest: 129 gives 13027 / 255
      // = 51, where plain division would give 50.
      AppendNumber(out, static_cast<int>(((colours[c] >> shift & 0xFF) * 100 + 127) / 255));
    }
  }
  // Band by band (six rows): for each colour in the band, its sixels across, in runs.
  std::vector<std::uint8_t> bits(colours.size() * w, 0);
  std::vector<bool> in_band(colours.size(), false);
  std::vector<std::uint8_t> present;
  for (int top = 0; top < height; top += 6) {
    present.clear();
    // The last band may be short: at height 200 it starts at 198 and has two rows.
    const int rows = std::min(6, height - top);
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* row = index.data() + static_cast<std::size_t>(top + r) * w;
      for (std::size_t x = 0; x < w; ++x) {
        const std::uint8_t c = row[x];
        if (!in_band[c]) {
          in_band[c] = true;
          present.push_back(c);
        }
        // Bit r stands for the band's row r, the top one lowest. A colour in rows 0 and 2 of a
        // column has 1 + 4 = 5, sent as '?' + 5, which is 'D'.
        bits[c * w + x] = static_cast<std::uint8_t>(bits[c * w + x] | 1u << r);
      }
    }
    for (std::size_t p = 0; p < present.size(); ++p) {
      const std::uint8_t c = present[p];
      // '$' goes back to the band's left edge, so that the next colour is laid over the same six
      // rows.
      if (p > 0) out += '$';
      out += '#';
      AppendNumber(out, c);
      std::uint8_t* line = bits.data() + std::size_t{c} * w;
      // Trailing empty sixels are left out.
      std::size_t end = w;
      while (end > 0 && line[end - 1] == 0) --end;
      for (std::size_t x = 0; x < end;) {
        std::size_t run = 1;
        while (x + run < end && line[x + run] == line[x]) ++run;
        const char sixel = static_cast<char>('?' + line[x]);
        // A repeat costs at least three characters ("!4D"), so it saves nothing for runs of three
        // or fewer.
        if (run > 3) {
          out += '!';
          AppendNumber(out, static_cast<int>(run));
          out += sixel;
        } else {
          out.append(run, sixel);
        }
        x += run;
      }
      // Clearing just the colours this band used spares a pass over the whole table.
      std::fill(line, line + w, std::uint8_t{0});
      in_band[c] = false;
    }
    // '-' moves down to the next band. None follows the last, which would take the cursor a band
    // below the picture.
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
}

ChafaEncoder::ChafaEncoder(Kind kind) : kind_(kind) {
  // The fallback knows every sequence chafa can write: the mode was chosen already, by what
  // the terminal or its environment said.
  term_info_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

ChafaEncoder::~ChafaEncoder() {
  // There is no canvas when Encode was never called.
  if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
  if (term_info_ != nullptr) chafa_term_info_unref(term_info_);
}

void ChafaEncoder::Encode(const std::uint32_t* pixels, int width, int height,
                          const TerminalPlace& place, int cell_width, int cell_height,
                          std::string& out) {
  // A canvas's geometry is fixed when it is made, so a new place size or cell size needs a new
  // one. A place that only moved keeps it, since the position matters only when the rows are
  // written out.
  if (canvas_ == nullptr || canvas_columns_ != place.columns || canvas_rows_ != place.rows ||
      canvas_cell_width_ != cell_width || canvas_cell_height_ != cell_height) {
    if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, place.columns, place.rows);
    // An unknown cell size leaves chafa's own default in force.
    if (cell_width > 0 && cell_height > 0) {
      chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
    }
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    // The 240-colour mode leaves out the first 16 palette entries, which users often redefine.
    chafa_canvas_config_set_canvas_mode(config, kind_ == Kind::kSymbols256
                                                    ? CHAFA_CANVAS_MODE_INDEXED_240
                                                    : CHAFA_CANVAS_MODE_INDEXED_16);
    // Block and half-block shapes: whatever a terminal's font has.
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(
        symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    chafa_canvas_config_set_symbol_map(config, symbols);
    // The config has what it needs of the map, and later the canvas of the config, so our
    // references are dropped.
    chafa_symbol_map_unref(symbols);
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    canvas_columns_ = place.columns;
    canvas_rows_ = place.rows;
    canvas_cell_width_ = cell_width;
    canvas_cell_height_ = cell_height;
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // At an unchanged size this reuses the last frame's memory.
  rgb_.resize(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    rgb_[3 * i] = static_cast<char>(pixels[i] >> 16);
    rgb_[3 * i + 1] = static_cast<char>(pixels[i] >> 8);
    rgb_[3 * i + 2] = static_cast<char>(pixels[i]);
  }
  chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8,
                               reinterpret_cast<const guint8*>(rgb_.data()), width, height,
                               width * 3);
  GString* printed = chafa_canvas_print(canvas_, term_info_);
  const std::string_view text(printed->str, printed->len);
  // Rows come apart with new lines; each goes to its own row of the place instead.
  std::size_t start = 0;
  // The row limit keeps output inside the place. Without a final new line, the last row sets start
  // past the text's end, which ends the loop.
  for (int row = 0; start <= text.size() && row < place.rows; ++row) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // The place counts from 0 and the terminal from 1: place row 2 and column 5 start at
    // "\x1b[3;6H".
    out += "\x1b[" + std::to_string(place.row + row + 1) + ';' + std::to_string(place.column + 1) +
           'H';
    out.append(text.substr(start, end - start));
    start = end + 1;
  }
  // TRUE frees the characters as well, so `text` must not be used after this.
  g_string_free(printed, TRUE);
}

}  // namespace host
