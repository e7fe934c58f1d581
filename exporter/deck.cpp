#include "exporter/deck.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "console/code_page.h"
#include "exporter/line_piece.h"

namespace qlx::exporter {

std::string format_g(float value) { return format_g(static_cast<double>(value)); }

std::string format_g(double value) {
  std::string text;
  append_g(text, value);
  return text;
}

namespace {

using Wide = unsigned __int128;

constexpr int kMaxFivePower = 55;  // 5^55 < 2^128

constexpr std::array<Wide, kMaxFivePower + 1> make_five_powers() {
  std::array<Wide, kMaxFivePower + 1> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 5;
  return powers;
}
constexpr std::array<Wide, kMaxFivePower + 1> kFivePowers = make_five_powers();

constexpr int kPowerRange = 40;

// 10^k as a double for k in -40..40, index k + 40: close to the exact power, which is
// all the guess of a decimal exponent needs.
constexpr std::array<double, 2 * kPowerRange + 1> make_ten_powers() {
  std::array<double, 2 * kPowerRange + 1> powers{};
  for (int k = -kPowerRange; k <= kPowerRange; ++k) {
    long double p = 1.0L;
    for (int j = 0; j < (k < 0 ? -k : k); ++j) p *= 10.0L;
    powers[static_cast<std::size_t>(k + kPowerRange)] = static_cast<double>(k < 0 ? 1.0L / p : p);
  }
  return powers;
}
constexpr std::array<double, 2 * kPowerRange + 1> kTenPowers = make_ten_powers();

int bit_length(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

// A value's six significant digits (100000..999999) and the decimal exponent of the
// first, rounded as printf rounds: to nearest on the exact binary value, ties to even.
struct SixDigits {
  std::uint32_t digits = 0;
  int exponent = 0;
};

// The value m * 2^e divided by 10^s exactly: the quotient truncated and rounded. The
// powers of two of 10^s cancel with those of the value, which leaves two numbers below
// 2^127; false when they do not fit (values beyond about 1E+-33 in double precision,
// which are written the general way).
struct Quotient {
  std::uint64_t truncated = 0;
  std::uint64_t rounded = 0;
};

bool divide(std::uint64_t m, int e, int s, Quotient& quotient) {
  const int five_up = s < 0 ? -s : 0;   // 5^-s multiplies the value
  const int five_down = s > 0 ? s : 0;  // 5^s divides it
  if (five_up > kMaxFivePower || five_down > kMaxFivePower) return false;
  const int twos = e - s;  // the power of two left over: the value's times 2^-s
  Wide num = kFivePowers[static_cast<std::size_t>(five_up)];
  if (bit_length(num) + bit_length(m) > 126) return false;
  num *= m;
  Wide den = kFivePowers[static_cast<std::size_t>(five_down)];
  if (twos >= 0) {
    if (bit_length(num) + twos > 126) return false;
    num <<= twos;
  } else {
    if (bit_length(den) - twos > 126) return false;
    den <<= -twos;
  }
  const Wide q = num / den;
  if (q >> 40) return false;
  const Wide twice_rest = 2 * (num - q * den);
  quotient.truncated = static_cast<std::uint64_t>(q);
  quotient.rounded = quotient.truncated;
  if (twice_rest > den || (twice_rest == den && (quotient.truncated & 1) != 0)) ++quotient.rounded;
  return true;
}

// The six digits of a finite, non-zero magnitude; false where divide is.
bool six_digits(double magnitude, SixDigits& result) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  // A float widened to double has 29 zero bits at the end; dropped, its numbers stay small.
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  // The magnitude lies in [2^top, 2^(top+1)), so its decimal exponent is about
  // top * log10(2); the truncated quotient says when it is one off.
  const int top = e + 63 - std::countl_zero(m);
  int exponent = (top * 78913) >> 18;
  // One compare with the next power of ten mostly settles it; where the power is not
  // exact as a double, the truncated quotient corrects a wrong guess.
  if (exponent + 1 >= -kPowerRange && exponent + 1 <= kPowerRange &&
      magnitude >= kTenPowers[static_cast<std::size_t>(exponent + 1 + kPowerRange)])
    ++exponent;
  // Mostly the value scaled to six digits in double precision settles them: its error
  // is a few units in its last place, far below what could move the digits, unless it
  // lies next to a rounding tie or to the ends of the six digits' range. There the exact
  // quotient decides.
  const int scale = 5 - exponent;
  if (scale >= -kPowerRange && scale <= kPowerRange) {
    constexpr double kMargin = 1e-6;
    const double scaled = magnitude * kTenPowers[static_cast<std::size_t>(scale + kPowerRange)];
    if (scaled >= 100000.0 + kMargin && scaled < 999999.5 - kMargin) {
      // Positive: the conversion truncates to the whole part.
      const auto whole = static_cast<std::uint32_t>(scaled);
      const double part = scaled - static_cast<double>(whole);
      if (part < 0.5 - kMargin || part > 0.5 + kMargin) {
        result = {whole + (part > 0.5 ? 1u : 0u), exponent};
        return true;
      }
    }
  }
  Quotient q;
  for (int tries = 0;; ++tries) {
    if (tries == 3 || !divide(m, e, exponent - 5, q)) return false;
    if (q.truncated < 100000) {
      --exponent;
    } else if (q.truncated >= 1000000) {
      ++exponent;
    } else {
      break;
    }
  }
  if (q.rounded == 1000000) {  // 999999.5 and above rounds up to the next power of ten
    result = {100000, exponent + 1};
  } else {
    result = {static_cast<std::uint32_t>(q.rounded), exponent};
  }
  return true;
}

// The general form of printf's %g with 6 significant digits, through std::to_chars,
// with the exponent as the deck writes it. For the values six_digits does not take.
std::size_t general_g_text(double value, char* text) {
  char written[32];
  const auto [end, error] =
      std::to_chars(written, written + sizeof written, value, std::chars_format::general, 6);
  const std::string_view form(written, error == std::errc() ? static_cast<std::size_t>(end - written) : 0);
  const std::size_t e = form.find('e');
  if (e == std::string_view::npos) return form.copy(text, form.size());
  // Upper-case E, and the deck's exponent always has three digits: 1E-14 becomes 1E-014.
  std::size_t size = form.copy(text, e);
  text[size++] = 'E';
  text[size++] = form[e + 1];  // the sign
  const std::string_view digits = form.substr(e + 2);
  for (std::size_t k = digits.size(); k < 3; ++k) text[size++] = '0';
  return size + digits.copy(text + size, digits.size());
}

}  // namespace

std::size_t g_text(double value, char* text) {
  if (!std::isfinite(value)) {
    const std::string form = fmt::format("{:.6G}", value);
    return form.copy(text, kGTextSize);
  }
  std::size_t size = 0;
  if (std::signbit(value)) text[size++] = '-';
  if (value == 0.0) {
    text[size++] = '0';
    return size;
  }
  SixDigits six;
  if (!six_digits(std::fabs(value), six)) return general_g_text(value, text);
  // The six digits from the table of pairs, and how many are left without the zeros
  // that end them: %g drops them and a point left bare. The digits, zeros and exponent
  // are stored in fixed widths (text has room for them), the size counting only what
  // belongs to the text.
  char digits[12] = {};
  const std::uint32_t q = six.digits;
  std::memcpy(digits, kDigitPairs + 2 * (q / 10000), 2);
  std::memcpy(digits + 2, kDigitPairs + 2 * (q / 100 % 100), 2);
  std::memcpy(digits + 4, kDigitPairs + 2 * (q % 100), 2);
  int count = 6;
  while (count > 1 && digits[count - 1] == '0') --count;
  const int x = six.exponent;
  if (x >= -4 && x < 6) {
    // Fixed form: x + 1 digits before the point (or "0." and -x - 1 zeros).
    if (x < 0) {
      std::memcpy(text + size, "0.000", 5);
      size += static_cast<std::size_t>(1 - x);
      std::memcpy(text + size, digits, 6);
      return size + static_cast<std::size_t>(count);
    }
    std::memcpy(text + size, digits, 6);
    size += static_cast<std::size_t>(x + 1);
    if (count > x + 1) {
      text[size++] = '.';
      std::memcpy(text + size, digits + x + 1, 6);
      size += static_cast<std::size_t>(count - x - 1);
    }
    return size;
  }
  text[size++] = digits[0];
  if (count > 1) {
    text[size++] = '.';
    std::memcpy(text + size, digits + 1, 6);
    size += static_cast<std::size_t>(count - 1);
  }
  // The deck's exponent: E, its sign and three digits (1E-014).
  const int magnitude = x < 0 ? -x : x;
  text[size] = 'E';
  text[size + 1] = x < 0 ? '-' : '+';
  text[size + 2] = static_cast<char>('0' + magnitude / 100);
  std::memcpy(text + size + 3, kDigitPairs + 2 * (magnitude % 100), 2);
  return size + 5;
}

void append_g(std::string& out, double value) {
  char text[kGTextSize];
  out.append(text, g_text(value, text));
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
  // Room for a folded line and its rest, which also lets a line that fits be copied
  // out at its full width.
  if (line_buffer.capacity() < 2 * kDeckLineWidth) line_buffer.reserve(2 * kDeckLineWidth);
  line_form_ = DeckLineForm{};
  title_written_ = false;
  failure_ = Failure::kNone;
  failed_file_.clear();
  output_size_ = 0;
  record_from_ = 0;
  auto writer = std::make_unique<platform::TextWriter>();
  if (!writer->open(path_)) return Status::failed(path_);
  writer_ = std::move(writer);
  // Not cleared: only the bytes put there are ever read.
  if (!output_) output_ = std::make_unique_for_overwrite<char[]>(kOutputSize);
  output_capacity_ = kOutputSize;
  return Status::ok();
}

void Deck::close() {
  if (!writer_) return;
  flush_output();
  output_capacity_ = 0;
  if (!writer_->close()) {
    failure_ = Failure::kWrite;
    failed_file_ = path_;
  }
  writer_.reset();
}

void Deck::discard() {
  if (!writer_) return;
  take_recorded();
  output_size_ = 0;
  record_from_ = 0;
  output_capacity_ = 0;
  writer_->discard();
  writer_.reset();
}

std::size_t Deck::write_physical_line(std::string& buffer, std::size_t start) {
  const std::string_view rest = std::string_view(buffer).substr(start);
  const bool folds = line_form_.fold_comments || (title_written_ && !rest.starts_with('*'));
  const std::size_t cut = folds ? fold_point(rest) : std::string_view::npos;
  title_written_ = true;
  if (line_form_.utf8_text) {
    std::string text = console::cp437_to_utf8(rest.substr(0, cut));
    text += "\r\n";
    write_bytes(text);
    return cut;
  }
  const std::size_t size = cut == std::string_view::npos ? rest.size() : cut;
  if (size + 2 <= output_capacity_ - output_size_) {
    // The line and its line end copied straight into the output buffer.
    char* const out = output_.get() + output_size_;
    std::memcpy(out, rest.data(), size);
    out[size] = '\r';
    out[size + 1] = '\n';
    output_size_ += size + 2;
  } else if (cut == std::string_view::npos) {
    buffer.push_back('\r');
    buffer.push_back('\n');
    write_bytes(std::string_view(buffer).substr(start));
  } else {
    // The line end goes where the cut is, for one write of line and line end; the two
    // characters it covers are put back after.
    const std::size_t end = start + cut;
    const char blank = buffer[end];
    const char next = buffer[end + 1];
    buffer[end] = '\r';
    buffer[end + 1] = '\n';
    write_bytes(std::string_view(buffer).substr(start, cut + 2));
    buffer[end] = blank;
    buffer[end + 1] = next;
  }
  return cut;
}

void Deck::flush_output() {
  take_recorded();
  record_from_ = 0;
  const std::string_view bytes(output_.get(), output_size_);
  output_size_ = 0;
  if (!writer_ || (!bytes.empty() && !writer_->write_raw(bytes))) {
    failure_ = Failure::kWrite;
    failed_file_ = path_;
  }
}

void Deck::put_through(std::string_view bytes) {
  if (!writer_) {
    failure_ = Failure::kWrite;
    failed_file_ = path_;
    return;
  }
  flush_output();
  if (bytes.size() <= kOutputSize) {
    std::memcpy(output_.get(), bytes.data(), bytes.size());
    output_size_ = bytes.size();
  } else {
    // Too large for the buffer: written as they are, so recorded as they are.
    if (record_ != nullptr) record_->append(bytes);
    if (!writer_->write_raw(bytes)) {
      failure_ = Failure::kWrite;
      failed_file_ = path_;
    }
  }
}

void Deck::write_line() {
  if (write_fitting_line()) return;
  // The line is written from the buffer, which keeps its storage for the next line.
  const std::size_t cut = write_physical_line(line_buffer, 0);
  // A continuation line starts with "+ " so SPICE joins it to the card above: the rest
  // moves to the front behind it (a cut is never before index 3).
  if (cut == std::string_view::npos) {
    line_buffer.clear();
  } else {
    const std::size_t rest = line_buffer.size() - cut;
    char* text = line_buffer.data();
    text[0] = '+';
    text[1] = ' ';
    std::memmove(text + 2, text + cut, rest);
    line_buffer.resize(rest + 2);
  }
}

void Deck::write_recorded_while_recording(std::string_view bytes) {
  take_recorded();
  std::string* const record = record_;
  record_ = nullptr;
  put(bytes);
  record_ = record;
  record_from_ = output_size_;
}

void Deck::write_folded_line() {
  // The rest of a folded line is "+ " and the text from the cut on; the two characters
  // before the cut, already written, become the "+ ", so nothing moves in the buffer.
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = write_physical_line(line_buffer, start);
    if (cut == std::string_view::npos || write_failed()) break;
    start += cut - 2;
    line_buffer[start] = '+';
    line_buffer[start + 1] = ' ';
  }
  line_buffer.clear();
}

void Deck::write_line_text_through(LineText& line) {
  line.finish();
  write_whole_line();
}

void Deck::write_text_line(std::string_view text) {
  line_buffer.assign(text);
  write_whole_line();
}

char* Deck::write_new_value(char* out, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  ValueText& slot = (*value_texts_)[value_slot(bits)];
  const std::size_t size = g_text(static_cast<double>(value), out);
  if (size <= slot.text.size()) {
    slot.bits = bits;
    slot.size = static_cast<std::uint8_t>(size);
    // One fixed-width copy: `out` has room for kGTextSize characters, and the slot's
    // bytes past the text are never read as text.
    static_assert(sizeof slot.text <= kGTextSize);
    std::memcpy(slot.text.data(), out, slot.text.size());
  }
  return out + size;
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
