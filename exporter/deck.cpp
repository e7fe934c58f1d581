#include "exporter/deck.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "console/code_page.h"

namespace qlx::exporter {

std::string format_g(float value) { return format_g(static_cast<double>(value)); }

std::string format_g(double value) {
  std::string text;
  append_g(text, value);
  return text;
}

void append_g(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += fmt::format("{:.6G}", value);
    return;
  }
  // The general form with 6 significant digits (that of printf's %g), written in place.
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  const std::string_view written(text, error == std::errc() ? static_cast<std::size_t>(end - text) : 0);
  const std::size_t e = written.find('e');
  if (e == std::string_view::npos) {
    out += written;
    return;
  }
  // Upper-case E, and the deck's exponent always has three digits: 1E-14 becomes 1E-014.
  out += written.substr(0, e);
  out += 'E';
  out += written[e + 1];  // the sign
  const std::string_view digits = written.substr(e + 2);
  if (digits.size() < 3) out.append(3 - digits.size(), '0');
  out += digits;
}

void append_int(std::string& out, long value) {
  char text[24];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  out.append(text, error == std::errc() ? static_cast<std::size_t>(end - text) : 0);
}

std::size_t fold_point(std::string_view buffer) {
  if (buffer.size() <= kDeckLineWidth) return std::string_view::npos;
  std::size_t cut = buffer.find_last_of(' ', kDeckLineWidth - 1);
  // No blank to fold at, or a fold that would not shorten the line: written whole.
  if (cut == std::string_view::npos || cut <= 2) return std::string_view::npos;
  return cut;
}

std::string fold_line(std::string& buffer) {
  std::string line;
  const std::size_t cut = fold_point(buffer);
  if (cut == std::string_view::npos) {
    line.swap(buffer);
    buffer.clear();
    return line;
  }
  line = buffer.substr(0, cut);
  // A continuation line starts with "+ " so SPICE joins it to the card above.
  buffer.replace(0, cut, "+ ");
  return line;
}

Status Deck::open(std::string path) {
  close();
  path_ = std::move(path);
  line_buffer.clear();
  line_form_ = DeckLineForm{};
  title_written_ = false;
  failure_ = Failure::kNone;
  failed_file_.clear();
  auto writer = std::make_unique<platform::TextWriter>();
  if (!writer->open(path_)) return Status::failed(path_);
  writer_ = std::move(writer);
  return Status::ok();
}

void Deck::close() {
  if (!writer_) return;
  if (!writer_->close()) {
    failure_ = Failure::kWrite;
    failed_file_ = path_;
  }
  writer_.reset();
}

void Deck::discard() {
  if (!writer_) return;
  writer_->discard();
  writer_.reset();
}

void Deck::write_line() {
  // The line is written from the buffer, which keeps its storage for the next line.
  const bool folds = line_form_.fold_comments || (title_written_ && !line_buffer.starts_with('*'));
  const std::size_t cut = folds ? fold_point(line_buffer) : std::string_view::npos;
  const std::string_view line = std::string_view(line_buffer).substr(0, cut);
  title_written_ = true;
  bool written = false;
  if (line_form_.utf8_text) {
    const std::string text = console::cp437_to_utf8(line);
    written = writer_ && writer_->write_line(text);
    if (record_) record_->append(text).append("\r\n");
  } else {
    written = writer_ && writer_->write_line(line);
    if (record_) record_->append(line).append("\r\n");
  }
  if (!written) {
    failure_ = Failure::kWrite;
    failed_file_ = path_;
  }
  // A continuation line starts with "+ " so SPICE joins it to the card above.
  if (cut == std::string_view::npos) {
    line_buffer.clear();
  } else {
    line_buffer.replace(0, cut, "+ ");
  }
}

void Deck::write_recorded(std::string_view bytes) {
  title_written_ = true;
  if (!writer_ || !writer_->write_raw(bytes)) {
    failure_ = Failure::kWrite;
    failed_file_ = path_;
  }
}

void Deck::write_whole_line() {
  do {
    write_line();
  } while (!line_buffer.empty() && !write_failed());
  line_buffer.clear();
}

void Deck::write_text_line(std::string_view text) {
  line_buffer.assign(text);
  write_whole_line();
}

void Deck::append_value(std::string_view label, float value) {
  // Values make the long lines (a card's parameters): room for a folded line and
  // its rest at once, where the buffer would otherwise grow step by step.
  if (line_buffer.capacity() < 2 * kDeckLineWidth) line_buffer.reserve(2 * kDeckLineWidth);
  append_value(line_buffer, label, value);
}

void Deck::append_value(std::string& out, std::string_view label, float value) {
  out += label;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  ValueText& slot = (*value_texts_)[(bits ^ (bits >> 12) ^ (bits >> 24)) % kValueSlots];
  if (slot.size == 0 || slot.bits != bits) {
    std::string text;
    append_g(text, static_cast<double>(value));
    if (text.size() > slot.text.size()) {
      out += text;
      return;
    }
    slot.bits = bits;
    slot.size = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), slot.text.begin());
  }
  out.append(slot.text.data(), slot.size);
}

void Deck::library_failed(const std::string& file) {
  if (failure_ != Failure::kNone) return;
  failure_ = Failure::kLibrary;
  failed_file_ = file;
}

std::optional<std::string> Deck::failed_file() const {
  if (failure_ == Failure::kNone) return std::nullopt;
  return failed_file_;
}

}  // namespace qlx::exporter
