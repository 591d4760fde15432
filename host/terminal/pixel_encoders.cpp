#include "host/terminal/pixel_encoders.h"

#include <chafa.h>
#include <zlib.h>

#include <string_view>
#include <vector>

namespace host {

namespace {

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendBase64(std::string& out, const std::uint8_t* bytes, std::size_t length) {
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const std::uint32_t v =
        std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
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

}  // namespace

void EncodeKittyImage(const std::uint32_t* pixels, int width, int height, int columns, int rows,
                      std::string& out) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  uLongf packed_length = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<std::uint8_t> packed(packed_length);
  // Level 1: a nearest-neighbour picture is runs of repeated pixels, which the fastest level
  // packs nearly as well as the best.
  if (compress2(packed.data(), &packed_length, rgb.data(), static_cast<uLong>(rgb.size()), 1) !=
      Z_OK) {
    return;
  }
  std::string payload;
  AppendBase64(payload, packed.data(), packed_length);
  // The protocol takes the payload in chunks of at most 4096 bytes; m=1 on all but the last.
  constexpr std::size_t kChunk = 4096;
  std::size_t at = 0;
  do {
    const bool last = at + kChunk >= payload.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,i=1,p=1,C=1,f=24,o=z,s=";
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
    out.append(payload, at, kChunk);
    out += "\x1b\\";
    at += kChunk;
  } while (at < payload.size());
}

ChafaEncoder::ChafaEncoder(Kind kind) : kind_(kind) {
  // The fallback knows every sequence chafa can write, sixel's included: the mode was chosen
  // already, by the terminal's answers or by the user.
  term_info_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

ChafaEncoder::~ChafaEncoder() {
  if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
  if (term_info_ != nullptr) chafa_term_info_unref(term_info_);
}

void ChafaEncoder::Encode(const std::uint32_t* pixels, int width, int height,
                          const TerminalPlace& place, int cell_width, int cell_height,
                          std::string& out) {
  if (canvas_ == nullptr || canvas_columns_ != place.columns || canvas_rows_ != place.rows ||
      canvas_cell_width_ != cell_width || canvas_cell_height_ != cell_height) {
    if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, place.columns, place.rows);
    chafa_canvas_config_set_cell_geometry(config, cell_width, cell_height);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    switch (kind_) {
      case Kind::kSixel:
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
        break;
      case Kind::kSymbols256:
      case Kind::kSymbols16: {
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
        chafa_canvas_config_set_canvas_mode(config, kind_ == Kind::kSymbols256
                                                        ? CHAFA_CANVAS_MODE_INDEXED_240
                                                        : CHAFA_CANVAS_MODE_INDEXED_16);
        // Block and half-block shapes: whatever a terminal's font has.
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(
            symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
        chafa_canvas_config_set_symbol_map(config, symbols);
        chafa_symbol_map_unref(symbols);
        break;
      }
    }
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    canvas_columns_ = place.columns;
    canvas_rows_ = place.rows;
    canvas_cell_width_ = cell_width;
    canvas_cell_height_ = cell_height;
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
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
  if (kind_ == Kind::kSixel) {
    out.append(text);
  } else {
    // Rows come apart with new lines; each goes to its own row of the place instead.
    std::size_t start = 0;
    for (int row = 0; start <= text.size() && row < place.rows; ++row) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      out += "\x1b[" + std::to_string(place.row + row + 1) + ';' +
             std::to_string(place.column + 1) + 'H';
      out.append(text.substr(start, end - start));
      start = end + 1;
    }
  }
  g_string_free(printed, TRUE);
}

}  // namespace host
