#include "formats/circuit_file.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/name_table.h"
#include "console/text.h"

namespace qlx::formats {

using namespace circuit_text;

namespace {

using console::TextReader;

// A number field: a count, a position, a node.
short read_number(TextReader& in) {
  short n = 0;
  in.read_number(n);
  return n;
}

// Appends the text to the texts; returns where it starts.
std::uint32_t pooled(CircuitTexts& texts, std::string_view text) {
  const auto at = static_cast<std::uint32_t>(texts.size());
  texts.insert(texts.end(), text.begin(), text.end());
  return at;
}

// The fields of a run of records read where they stand, by TextReader's rules: a field
// ends at a comma or a line end (a CR, a LF or a CR LF), a line at a line end, and the
// separator is passed;
// at the end of the text every field is empty and every number 0. The place is kept
// in plain pointers, so a record's stores never make the compiler load it again, and
// the characters of a kind name or text are sought eight at a time. The text is padded
// (console::TextReader::pad()): line ends follow its end, so the characters up to
// sixteen past any place are read without a check, and a search for a line end ends
// at the end of the text at the latest.
struct FieldScanner {
  // The reads past a place (two words of a kind name, the sixteen characters of three
  // fields) stay within the padding.
  static_assert(TextReader::kPadding >= 16, "the scanner reads sixteen characters past a place unchecked");
  const char* p;
  const char* end;

  static constexpr std::uint64_t kOnes = 0x0101010101010101u;
  // The high bit of the first zero byte of x is set, and none below it (higher bits
  // may be set too: the lowest one is the first zero).
  static std::uint64_t zero_bytes(std::uint64_t x) { return console::packed_detail::zero_bytes(x); }

  // A digit's value, or a number above 9 for any other character.
  static unsigned digit_of(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'}; }
  static bool is_line_end(char c) { return c == '\n' || c == '\r'; }
  static bool is_separator(char c) { return c == ',' || is_line_end(c); }

  const char* field_end(const char* q) const {
    while (q != end && !is_separator(*q)) ++q;
    return q;
  }
  // pass() where the separator is most often a CR LF.
  void pass_line_end(const char* separator) {
    // The two characters read as one number (the padding is readable); a CR that ends
    // the text is followed by no LF.
    std::uint16_t pair = 0;
    std::memcpy(&pair, separator, 2);
    if (pair == kCrLf && separator + 1 != end) {
      p = separator + 2;
      return;
    }
    pass(separator);
  }
  // CR LF read as one little-endian number (console::PackedName holds the machine to
  // little-endian).
  static constexpr std::uint16_t kCrLf = 0x0A0D;
  void pass(const char* separator) {
    if (separator == end) {
      p = end;
      return;
    }
    p = separator + 1;
    // A CR LF is one line end; the LF is the next character, when the text goes on.
    if (*separator == '\r' && p != end) p += *p == '\n';
  }
  // n as the number read, with the separator at `separator` passed.
  short passed(const char* separator, unsigned n) {
    pass(separator);
    return static_cast<short>(n);
  }
  [[gnu::always_inline]] short number() {
    // Fields of one to three digits and their separator, most fields of a circuit
    // file, are converted without a loop. The end of the text is a line end here, and
    // a line end at the end is passed to the end.
    {
      const unsigned d0 = digit_of(p[0]);
      if (d0 <= 9) {
        // Each character is taken for a digit first, the likelier: only one that is no
        // digit is compared with the separators. A comma, which ends most fields, is
        // passed without a look at what follows.
        const unsigned d1 = digit_of(p[1]);
        if (d1 > 9) {
          if (p[1] == ',') {
            p += 2;
            return static_cast<short>(d0);
          }
          if (is_line_end(p[1])) return passed(p + 1, d0);
        } else {
          const unsigned d2 = digit_of(p[2]);
          if (d2 > 9) {
            if (p[2] == ',') {
              p += 3;
              return static_cast<short>(d0 * 10 + d1);
            }
            if (is_line_end(p[2])) return passed(p + 2, d0 * 10 + d1);
          } else if (p[3] == ',') {
            p += 4;
            return static_cast<short>(d0 * 100 + d1 * 10 + d2);
          } else if (is_line_end(p[3])) {
            return passed(p + 3, d0 * 100 + d1 * 10 + d2);
          }
        }
      }
    }
    const Number other = other_number(*this);
    p = other.next;
    return other.value;
  }
  // The last pin field of a record, nearly always one digit and a comma, read as
  // number() reads it with one test fewer for that form.
  [[gnu::always_inline]] short pin_count() {
    const unsigned d0 = digit_of(p[0]);
    if (d0 <= 9 && p[1] == ',') {
      p += 2;
      return static_cast<short>(d0);
    }
    return number();
  }
  // number() for the fields of other forms: the number and the place after it. Not
  // inlined, so that the records' loop keeps its registers for the common fields.
  struct Number {
    const char* next;
    short value;
  };
  [[gnu::noinline]] static Number other_number(FieldScanner in) {
    if (in.p == in.end) return {in.p, 0};
    // The other fields of digits and then a comma or a line end are converted here with
    // parse_number's arithmetic; any other goes through parse_number's own scan.
    unsigned digits = 0;
    const char* q = in.p;
    for (; q != in.end; ++q) {
      const unsigned digit = digit_of(*q);
      if (digit > 9) break;
      digits = digits * 10u + digit;
    }
    short n = 0;
    if (q != in.p && q != in.end && is_separator(*q)) {
      n = in.passed(q, static_cast<unsigned short>(digits));
    } else {
      in.pass(in.field_end(console::scan_number(in.p, in.end, n)));
    }
    return {in.p, n};
  }
  // A field as the labels' are written, blanks around a number with or without a sign
  // (" 12 ", "-1 "), converted with parse_number's arithmetic; any other is read as
  // number() reads it.
  short padded_number() {
    {
      // The field as the writer pads it: a blank, a minus sign or not, one to three
      // digits, a blank and a comma (" 7 ,", "-1 ,"), read without a check for the end
      // of the text: none of those characters is its padding.
      const char* q = p + (*p == ' ');
      const bool negative = *q == '-';
      q += negative;
      unsigned digits = digit_of(*q);
      if (digits <= 9) {
        for (int k = 1; k < 3 && digit_of(q[1]) <= 9; ++k) digits = digits * 10 + digit_of(*++q);
        ++q;
        q += *q == ' ';
        if (*q == ',') {
          p = q + 1;
          return static_cast<short>(negative ? 0u - digits : digits);
        }
      }
    }
    const char* q = p;
    while (q != end && *q == ' ') ++q;
    bool negative = false;
    if (q != end && (*q == '-' || *q == '+')) negative = *q++ == '-';
    unsigned digits = 0;
    for (; q != end; ++q) {
      const unsigned digit = digit_of(*q);
      if (digit > 9) break;
      digits = digits * 10u + digit;
    }
    while (q != end && *q == ' ') ++q;
    if (q != end && is_separator(*q)) return passed(q, negative ? 0u - digits : digits);
    return number();
  }
  std::string_view field() {
    const char* start = p;
    const char* q = field_end(p);
    pass(q);
    return std::string_view(start, static_cast<std::size_t>(q - start));
  }
  std::string_view line() {
    const char* start = p;
    return std::string_view(start, static_cast<std::size_t>(pass_field<false>() - start));
  }
  // The field (commas_end) or line passed; returns its end. Eight characters are
  // looked at a time; the padding ends the search at the end of the text.
  template <bool commas_end>
  const char* pass_field() {
    const char* q = p;
#if defined(__SSE2__)
    // Sixteen characters at a time: a bit for each below the highest separator, each
    // of them looked at in turn (mostly the first is the separator sought).
    const __m128i above = _mm_set1_epi8(commas_end ? ',' + 1 : '\r' + 1);
    for (;; q += 16) {
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      for (auto low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(chars, above))); low != 0;
           low &= low - 1) {
        const char* const at = q + std::countr_zero(low);
        if (is_line_end(*at)) {
          pass_line_end(at);
          return at;
        }
        if (commas_end && *at == ',') {
          p = at + 1;
          return at;
        }
      }
    }
#endif
    for (;;) {
      const std::uint64_t found = first_separator<commas_end>(q, word_at(q));
      if (found != 0) {
        q += std::countr_zero(found) / 8;
        if constexpr (commas_end) {
          pass(q);
        } else {
          pass_line_end(q);
        }
        return q;
      }
      q += 8;
    }
  }

  // The kind name field passed: its text, and its first sixteen bytes packed into two
  // words, zero bytes after a shorter name (as console::pack_name packs them). A name
  // that ends within the two words read to find its end is packed from them.
  struct PackedField {
    std::string_view text;
    console::PackedName packed;
  };
  [[gnu::always_inline]] PackedField packed_field() {
    const char* start = p;
    {
      const std::uint64_t first = word_at(p);
      if (const std::uint64_t found = first_separator<true>(p, first); found != 0) {
        const auto k = static_cast<std::size_t>(std::countr_zero(found) / 8);
        pass_line_end(p + k);
        return {std::string_view(start, k), {first & ((std::uint64_t{1} << (8 * k)) - 1), 0}};
      }
      const std::uint64_t second = word_at(p + 8);
      if (const std::uint64_t found = first_separator<true>(p + 8, second); found != 0) {
        const auto k = static_cast<std::size_t>(std::countr_zero(found) / 8);
        pass_line_end(p + 8 + k);
        return {std::string_view(start, 8 + k), {first, second & ((std::uint64_t{1} << (8 * k)) - 1)}};
      }
    }
    const std::string_view text(start, static_cast<std::size_t>(pass_field<true>() - start));
    return {text, console::pack_name(text.substr(0, console::kPackedNameBytes))};
  }
  // The kind name field as it nearly always stands: fewer than sixteen characters, none
  // below ',' + 1 (no blank, sign or control character), ended by a line end. It is
  // passed and returned packed (console::pack_name), with its size in the top byte of
  // the second word, which the packing leaves zero for such a name, so that the two
  // words alone tell it from every other such name. Returns false, with nothing
  // passed, for a field of any other form, which packed_field() takes.
  [[gnu::always_inline]] bool short_kind_line(console::PackedName& key, std::size_t& size) {
    std::size_t k = 0;
#if defined(__SSE2__)
    // The sixteen characters as one vector: a bit for each below ',' + 1 (a byte of 0x80
    // or above counts as one too, as a signed byte, and is no line end), and the name's
    // characters kept by a mask of its size.
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(chars, _mm_set1_epi8(',' + 1))));
    if (low == 0) return false;
    k = static_cast<std::size_t>(std::countr_zero(low));
    const __m128i name =
        _mm_and_si128(chars, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstBytes[k].data())));
    key = {static_cast<std::uint64_t>(_mm_cvtsi128_si64(name)),
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(name, name)))};
#else
    const std::uint64_t first = word_at(p);
    std::uint64_t low = bytes_below(first, ',' + 1);
    if (low != 0) {
      k = static_cast<std::size_t>(std::countr_zero(low) / 8);
      key = {first & ((std::uint64_t{1} << (8 * k)) - 1), 0};
    } else {
      const std::uint64_t second = word_at(p + 8);
      low = bytes_below(second, ',' + 1);
      if (low == 0) return false;
      k = 8 + static_cast<std::size_t>(std::countr_zero(low) / 8);
      key = {first, second & ((std::uint64_t{1} << (8 * (k - 8))) - 1)};
    }
#endif
    key.high |= std::uint64_t{k} << 56;
    const char* const separator = p + k;
    if (*separator == '\r') {
      // A CR that ends the text is followed by no LF.
      if (separator[1] != '\n' || separator + 1 == end) return false;
      p = separator + 2;
    } else if (*separator == '\n') {
      // The end of the text reads as a line end here, and is passed to the end.
      p = separator == end ? end : separator + 1;
    } else {
      return false;
    }
    size = k;
    return true;
  }
  // A record's text as it nearly always stands: fewer than sixteen characters, none
  // below 0x0E (no control character) but the CR LF that ends it. It is passed, its
  // sixteen characters from its start copied to `out` (the room there reaches a block
  // past them, as for keep_text), and its size returned; -1, with nothing passed, for a
  // text of any other form, which pass_field<false>() takes.
  [[gnu::always_inline]] std::ptrdiff_t short_text_line(char* out) {
#if defined(__SSE2__)
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A bit for each character below 0x0E (a byte of 0x80 or above counts as one too,
    // as a signed byte, and goes the other way).
    const auto low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8('\r' + 1), chars)));
    if (low == 0) return -1;
    const char* const at = p + std::countr_zero(low);
    // A CR that ends the text is followed by no LF.
    if (at[0] != '\r' || at[1] != '\n' || at + 1 == end) return -1;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
    const std::ptrdiff_t size = at - p;
    p = at + 2;
    return size;
#else
    (void)out;
    return -1;
#endif
  }
#if defined(__SSE2__)
  // Row k: k bytes of 0xFF, then zeros.
  static constexpr auto kFirstBytes = [] {
    std::array<std::array<char, 16>, 16> rows{};
    for (std::size_t k = 0; k < rows.size(); ++k)
      for (std::size_t i = 0; i < k; ++i) rows[k][i] = static_cast<char>(0xFF);
    return rows;
  }();
#endif

  // The lowest set high bit marks the first separator (a comma, when commas_end, or a
  // line end) of the eight characters at q, `chars` (word_at(q)); none is set when
  // they hold none. The separators lie below every other character but a few (blanks,
  // control characters, some signs): the first character below the last separator is
  // found with one test, and only when it is no separator is each separator sought.
  template <bool commas_end>
  static std::uint64_t first_separator(const char* q, std::uint64_t chars) {
    const std::uint64_t low = bytes_below(chars, commas_end ? ',' + 1 : '\r' + 1);
    if (low == 0) return 0;
    const char c = q[std::countr_zero(low) / 8];
    if (is_line_end(c) || (commas_end && c == ',')) return low;
    std::uint64_t found = zero_bytes(chars ^ (kOnes * '\n')) | zero_bytes(chars ^ (kOnes * '\r'));
    if constexpr (commas_end) found |= zero_bytes(chars ^ (kOnes * ','));
    return found;
  }
  // The high bit of every byte below n (at most 0x80), and of no other byte.
  static std::uint64_t bytes_below(std::uint64_t x, unsigned n) {
    constexpr std::uint64_t kLow7 = kOnes * 0x7Fu;
    return ~(((x & kLow7) + kOnes * (0x80u - n)) | x) & (kOnes * 0x80u);
  }

  // The eight characters at q as one little-endian word, the first in the low byte.
  static std::uint64_t word_at(const char* q) { return console::packed_detail::load8(q); }
  // Three fields passed unread (a record's positions).
  void pass_three_fields() { pass_fields<3>(); }
  // `count` fields passed unread. When the next sixteen characters hold `count` commas
  // before any line end, the last of them ends the fields; else they are passed one by
  // one.
  template <int count>
  void pass_fields() {
    static_assert(count >= 1, "at least one field is passed");
#if defined(__SSE2__)
    {
      // The same test on the sixteen characters as one vector: a bit per comma and a
      // bit per character below 0x0E (the line ends among them; a byte of 0x80 or
      // above counts as one too, as a signed byte, and goes the slow way).
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      auto commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8(','))));
      const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(chars, _mm_set1_epi8('\r' + 1))));
      for (int k = 1; k < count; ++k) commas &= commas - 1;
      if (commas != 0) {
        const unsigned last = commas & (0u - commas);
        if ((ends & (last - 1)) == 0) {
          p += __builtin_ctz(last) + 1;  // last is no zero
          return;
        }
      }
    }
#else
    {
      const std::uint64_t low = word_at(p);
      const std::uint64_t high = word_at(p + 8);
      std::uint64_t commas_low = bytes_below(low ^ (kOnes * ','), 1);
      std::uint64_t commas_high = bytes_below(high ^ (kOnes * ','), 1);
      // Bytes below 0x0E, the line ends among them: a field holding one of the others
      // goes the slow way too.
      const std::uint64_t ends_low = bytes_below(low, '\r' + 1);
      const std::uint64_t ends_high = bytes_below(high, '\r' + 1);
      // The first commas dropped, the last is the lowest left.
      for (int k = 1; k < count; ++k) {
        if (commas_low != 0) {
          commas_low &= commas_low - 1;
        } else {
          commas_high &= commas_high - 1;
        }
      }
      if (commas_low != 0) {
        const std::uint64_t last = commas_low & (0 - commas_low);
        if ((ends_low & (last - 1)) == 0) {
          p += std::countr_zero(last) / 8 + 1;
          return;
        }
      } else if (commas_high != 0 && ends_low == 0) {
        const std::uint64_t last = commas_high & (0 - commas_high);
        if ((ends_high & (last - 1)) == 0) {
          p += 8 + std::countr_zero(last) / 8 + 1;
          return;
        }
      }
    }
#endif
    for (int k = 0; k < count; ++k) pass_field<true>();
  }
};

// The kind names of one file, each listed once: an open-addressing index of the names
// packed into two words (a longer name by its first sixteen bytes, its whole text
// hashed and compared), so that a record's kind is found by a hash and a comparison of
// numbers, and its name is looked up in the definitions once per file.
class KindNameIndex {
 public:
  // The entry of the name at `name` in `text`, listed in `names` when it is new;
  // `packed` holds its first sixteen bytes (console::pack_name).
  std::uint32_t entry(std::string_view text, std::string_view name, const console::PackedName& packed,
                      std::vector<CircuitKindName>& names) {
    // The names of one file are few: one multiplication spreads them well enough, and
    // costs a record less than console::packed_name_hash, which mixes for the larger
    // library tables.
    std::uint64_t hash = ((packed.low + name.size()) ^ (packed.high * 31)) * 0x9E3779B97F4A7C15ull;
    if (name.size() > console::kPackedNameBytes) hash = long_name_hash(hash, name);
    hash >>= 32;
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.entry < 0) {
        if (2 * (names.size() + 1) > slots_.size()) {
          grow();
          return entry(text, name, packed, names);
        }
        const auto added = static_cast<std::uint32_t>(names.size());
        names.push_back({static_cast<std::uint32_t>(name.data() - text.data()), static_cast<std::uint32_t>(name.size())});
        slot = {packed.low, packed.high, hash, static_cast<std::uint32_t>(name.size()), static_cast<std::int32_t>(added)};
        return added;
      }
      if (slot.low == packed.low && slot.high == packed.high && slot.size == name.size() &&
          (name.size() <= console::kPackedNameBytes ||
           console::same_key(text.substr(names[static_cast<std::size_t>(slot.entry)].at, slot.size), name)))
        return static_cast<std::uint32_t>(slot.entry);
    }
  }

 private:
  struct Slot {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t hash = 0;
    std::uint32_t size = 0;
    std::int32_t entry = -1;  // -1: an empty slot
  };
  // The bytes past the packed ones mixed in, so that long names alike in their first
  // sixteen bytes spread over the slots too.
  static std::uint64_t long_name_hash(std::uint64_t hash, std::string_view name) {
    for (std::size_t k = console::kPackedNameBytes; k < name.size(); ++k)
      hash = (hash ^ static_cast<unsigned char>(name[k])) * 0x100000001B3ull;
    return hash ^ (hash >> 31);
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(2 * old.size(), Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.entry < 0) continue;
      std::size_t at = slot.hash & mask_;
      while (slots_[at].entry >= 0) at = (at + 1) & mask_;
      slots_[at] = slot;
    }
  }

  static constexpr std::size_t kFirstSlots = 64;
  std::vector<Slot> slots_ = std::vector<Slot>(kFirstSlots);
  std::size_t mask_ = kFirstSlots - 1;
};

// The kind name lines of one file as their bytes stand, the name and its CR LF, for
// names of up to fourteen characters that FieldScanner::short_kind_line takes: a record
// whose line is held is given its entry by comparing two words of the text under a
// mask, without finding the line's end. Lines are kept by a hash of their first two
// bytes, which are the name's (or the name's and its CR), two ways per hash; a line
// new to its hash takes the first way and moves the line there to the second.
class KindLineBytes {
 public:
  static constexpr std::size_t kMaxLine = 16;
  // A line held: its entry and its size.
  struct Found {
    std::uint32_t entry;
    std::uint32_t size;
  };
  // The line held that the text at p starts with, or nullptr when no way of its hash
  // holds it or the line held runs past `end` (a CR that ends the text is followed by
  // the padding's LF).
  [[gnu::always_inline]] const Found* find(const char* p, const char* end) const {
    const std::uint64_t first = console::packed_detail::load8(p);
    const std::uint64_t second = console::packed_detail::load8(p + 8);
    const Way* const ways = ways_[hash_of(first)].data();
    for (int k = 0; k < kWays; ++k) {
      const Way& way = ways[k];
      if ((first & way.mask[0]) == way.bytes[0] && (second & way.mask[1]) == way.bytes[1] &&
          way.line.size <= static_cast<std::size_t>(end - p))
        return &way.line;
    }
    return nullptr;
  }
  // Keeps the line at p of `size` characters (at most kMaxLine, ended by its CR LF).
  void keep(const char* p, std::size_t size, std::uint32_t entry) {
    std::array<Way, kWays>& ways = ways_[hash_of(console::packed_detail::load8(p))];
    for (int k = kWays - 1; k > 0; --k) ways[k] = ways[k - 1];
    Way& way = ways[0];
    for (std::size_t w = 0; w < 2; ++w) {
      const std::size_t bytes = std::min<std::size_t>(8, size - std::min<std::size_t>(size, 8 * w));
      way.mask[w] = bytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
      way.bytes[w] = console::packed_detail::load8(p + 8 * w) & way.mask[w];
    }
    way.line = {entry, static_cast<std::uint32_t>(size)};
  }

 private:
  static constexpr int kWays = 2;
  static constexpr int kHashBits = 6;
  static std::size_t hash_of(std::uint64_t first) {
    return static_cast<std::size_t>(((first & 0xFFFF) * 0x9E3779B97F4A7C15ull) >> (64 - kHashBits));
  }
  struct Way {
    std::array<std::uint64_t, 2> mask;
    std::array<std::uint64_t, 2> bytes;
    Found line;
  };
  // An empty way holds no line: no bytes are the ones masked to nothing. The ways are
  // set by one loop of plain stores, not cleared first.
  static constexpr Way kEmpty{{0, 0}, {1, 1}, {0, 0}};
  std::array<std::array<Way, kWays>, std::size_t{1} << kHashBits> ways_;

 public:
  KindLineBytes() {
    for (std::array<Way, kWays>& ways : ways_)
      for (Way& way : ways) way = kEmpty;
  }
};

// A position field: its number, and the field's text in `text` when one is given.
short scan_position(FieldScanner& in, std::string* text) {
  if (text == nullptr) return in.number();
  text->assign(in.field());
  return console::parse_number(*text);
}

// The entry of a short kind name whose line KindLineBytes does not hold, which then
// holds it when it fits. Not inlined, as other_kind_field(): the records' loop keeps
// its registers for the common records.
[[gnu::noinline]] std::uint32_t listed_kind_line(KindNameIndex& kind_names, KindLineBytes& kind_lines,
                                                 console::PackedName key, std::string_view text, const char* name,
                                                 std::size_t size, const char* next,
                                                 std::vector<CircuitKindName>& kind_name_list) {
  // The packing without the size.
  console::PackedName packed = key;
  packed.high &= ~(std::uint64_t{0xFF} << 56);
  const std::uint32_t entry = kind_names.entry(text, std::string_view(name, size), packed, kind_name_list);
  // A line of the name and its CR LF.
  if (next == name + size + 2 && size + 2 <= KindLineBytes::kMaxLine) kind_lines.keep(name, size + 2, entry);
  return entry;
}

// A kind name field of any other form than FieldScanner::short_kind_line takes: its
// entry, and the place after it.
struct KindField {
  const char* next;
  std::uint32_t entry;
};
[[gnu::noinline]] KindField other_kind_field(FieldScanner scan, KindNameIndex& kind_names, std::string_view text,
                                            std::vector<CircuitKindName>& kind_name_list) {
  const FieldScanner::PackedField name = scan.packed_field();
  return {scan.p, kind_names.entry(text, name.text, name.packed, kind_name_list)};
}

// The place after n number fields, those of pins beyond the ones kept. Not inlined:
// few records have them.
[[gnu::noinline]] const char* numbers_passed(FieldScanner scan, int n) {
  for (int k = 0; k < n; ++k) scan.number();
  return scan.p;
}

// How a run of records takes their position fields.
enum class Positions {
  kRead,        // converted
  kPassed,      // passed unread (they read as 0)
  kKeptAsText,  // converted, and kept as text too (CircuitPlacementText)
};

// The file's own copy of its records' texts and kind names (CircuitFile::texts), made
// while they are read, so that a file kept for a run keeps what it uses of the text
// and the reader's text is let go. The copy is written into room for the whole text
// read and a block more (the texts lie within it and are fewer), cut to what it holds
// at the end.
struct KeptTexts {
  char* start = nullptr;
  char* end = nullptr;  // where the next text goes
};

// A text of up to sixteen characters copied as one block of sixteen: the text read is
// padded (TextReader::pad), and the kept room ends a block past the text. Returns the
// end of the copy.
constexpr std::size_t kKeptBlock = 16;
static_assert(TextReader::kPadding >= kKeptBlock, "a block copied from the end of the text reads into its padding");
[[gnu::always_inline]] inline char* keep_text(char* out, const char* text, std::size_t size) {
  if (size <= kKeptBlock) {
    std::memcpy(out, text, kKeptBlock);
  } else {
    std::memcpy(out, text, size);
  }
  return out + size;
}

// The records of the component list, written from `out` on; returns the end of those
// written. One loop per way of taking the positions, so that a record makes no test of
// it.
template <Positions positions>
CircuitComponentRecord* read_records(FieldScanner& place, std::string_view text, std::size_t records, int pins,
                                     CircuitComponentRecord* out, std::int16_t*& nodes_end,
                                     std::uint32_t nodes_at, std::vector<CircuitKindName>& kind_name_list,
                                     KeptTexts& kept, CircuitPlacementText* placement_text,
                                     int& pins_left_out) {
  // The scanner and the stores are the loop's own, so that their places stay in
  // registers.
  FieldScanner scan = place;
  std::int16_t* node_out = nodes_end;
  // A record's first node is found by where it is written.
  const std::int16_t* const nodes_start = node_out;
  char* const kept_start = kept.start;
  char* kept_out = kept.end;
  KindNameIndex kind_names;
  KindLineBytes kind_lines;
  // A record past the end of the file would have no kind: the list ends there.
  // `records` is the count read, or the characters left where fewer (each record takes
  // at least one).
  for (CircuitComponentRecord* const out_end = out + records; out != out_end && scan.p != scan.end;) {
    CircuitComponentRecord& c = *out++;
    const char* const name_at = scan.p;
    if (const KindLineBytes::Found* const line = kind_lines.find(name_at, scan.end); line != nullptr) {
      scan.p = name_at + line->size;
      c.kind_name = line->entry;
    } else {
      console::PackedName key;
      std::size_t size = 0;
      if (scan.short_kind_line(key, size)) {
        c.kind_name = listed_kind_line(kind_names, kind_lines, key, text, name_at, size, scan.p, kind_name_list);
      } else {
        const KindField field = other_kind_field(scan, kind_names, text, kind_name_list);
        scan.p = field.next;
        c.kind_name = field.entry;
      }
    }
    if constexpr (positions == Positions::kKeptAsText) {
      std::array<std::string, 3>& fields = placement_text->components.emplace_back();
      c.x = scan_position(scan, &fields[0]);
      c.y = scan_position(scan, &fields[1]);
      c.orientation = scan_position(scan, &fields[2]);
    } else if constexpr (positions == Positions::kRead) {
      c.x = scan.number();
      c.y = scan.number();
      c.orientation = scan.number();
    } else {
      scan.pass_three_fields();
    }
    const int last_pin = scan.pin_count();
    c.last_pin = static_cast<std::int16_t>(last_pin);
    c.nodes_at = nodes_at + static_cast<std::uint32_t>(node_out - nodes_start);
    // The nodes of the first pins are kept, the others passed.
    const int nodes_kept = std::max(0, std::min(last_pin + 1, pins));
    for (int k = 0; k < nodes_kept; ++k) node_out[k] = scan.number();
    node_out += nodes_kept;
    if (nodes_kept <= last_pin) {
      scan.p = numbers_passed(scan, last_pin + 1 - nodes_kept);
      ++pins_left_out;
    }
    c.node_count = static_cast<std::uint32_t>(nodes_kept);
    const char* const attribute = scan.p;
    std::uint32_t text_size = 0;
    if (const std::ptrdiff_t short_size = scan.short_text_line(kept_out); short_size >= 0) {
      text_size = static_cast<std::uint32_t>(short_size);
      kept_out += short_size;
    } else {
      text_size = static_cast<std::uint32_t>(scan.pass_field<false>() - attribute);
      kept_out = keep_text(kept_out, attribute, text_size);
    }
    c.text_at = static_cast<std::uint32_t>(kept_out - kept_start) - text_size;
    c.text_size = text_size;
  }
  place = scan;
  nodes_end = node_out;
  kept.end = kept_out;
  return out;
}

constexpr std::size_t kFewKindNames = 64;

void read_components(TextReader& in, const CircuitReadLimits& limits, CircuitRead& read,
                     CircuitPlacementText* placement_text) {
  CircuitFile& file = read.file;
  int& pins_left_out = read.components_with_pins_left_out;
  const short n = read_number(in);
  const std::string_view rest = in.rest();
  FieldScanner scan{rest.data(), rest.data() + rest.size()};
  // Each record read takes at least its kind's field and keeps at most `pins` nodes:
  // the records and their nodes are written into room made once, and only what was
  // read is kept. Kind names and texts stay where they stand in the text.
  const std::size_t records = n > 0 ? std::min(static_cast<std::size_t>(n), rest.size()) : 0;
  const std::size_t before = file.components.size();
  file.components.resize(before + records);
  CircuitComponentRecord* const out = file.components.data() + before;
  const int pins = std::max(0, limits.pins);
  const auto nodes = std::make_unique_for_overwrite<std::int16_t[]>(records * static_cast<std::size_t>(pins));
  std::int16_t* nodes_end = nodes.get();
  const auto nodes_at = static_cast<std::uint32_t>(file.component_nodes.size());
  CircuitTexts& texts = file.texts;
  const std::size_t texts_before = texts.size();
  texts.resize(texts_before + rest.size() + kKeptBlock);
  KeptTexts kept{texts.data(), texts.data() + texts_before};
  const std::size_t names_before = file.kind_names.size();
  // A file names a few dozen kinds at most: the list grows once for them.
  file.kind_names.reserve(names_before + std::min<std::size_t>(records, kFewKindNames));
  const CircuitComponentRecord* written = out;
  if (placement_text != nullptr) {
    written = read_records<Positions::kKeptAsText>(scan, in.text(), records, pins, out, nodes_end, nodes_at,
                                                   file.kind_names, kept, placement_text, pins_left_out);
  } else if (limits.positions) {
    written = read_records<Positions::kRead>(scan, in.text(), records, pins, out, nodes_end, nodes_at, file.kind_names,
                                             kept, nullptr, pins_left_out);
  } else {
    written = read_records<Positions::kPassed>(scan, in.text(), records, pins, out, nodes_end, nodes_at, file.kind_names,
                                               kept, nullptr, pins_left_out);
  }
  // The kind names, places in the text read so far, follow the records' texts.
  for (std::size_t k = names_before; k < file.kind_names.size(); ++k) {
    CircuitKindName& name = file.kind_names[k];
    const char* const at = in.text().data() + name.at;
    name.at = static_cast<std::uint32_t>(kept.end - kept.start);
    kept.end = keep_text(kept.end, at, name.size);
  }
  texts.resize(static_cast<std::size_t>(kept.end - kept.start));
  texts.shrink_to_fit();
  file.components.resize(before + static_cast<std::size_t>(written - out));
  in.skip_to(scan.p);
  file.component_nodes.insert(file.component_nodes.end(), nodes.get(), nodes_end);
}

void read_labels(TextReader& in, const CircuitReadLimits& limits, CircuitRead& read,
                 CircuitPlacementText* placement_text) {
  read_number(in);  // the line 0 before the labels
  const short t = read_number(in);
  const std::string_view rest = in.rest();
  FieldScanner scan{rest.data(), rest.data() + rest.size()};
  std::vector<CircuitLabelRecord>& labels = read.file.labels;
  // Every label up to the limit is kept, as far as the count goes.
  if (t > 0 && limits.labels > 0) labels.reserve(static_cast<std::size_t>(std::min<int>(t, limits.labels)));
  for (int k = 1; k <= t; ++k) {
    const bool kept = static_cast<int>(labels.size()) < limits.labels;
    if (!kept && scan.p == scan.end) break;
    if (!kept) {
      scan.padded_number();
      scan.padded_number();
      scan.padded_number();
      scan.line();
      ++read.labels_left_out;
      continue;
    }
    CircuitLabelRecord& label = labels.emplace_back();
    if (placement_text != nullptr) {
      std::array<std::string, 2>& fields = placement_text->labels.emplace_back();
      label.x = scan_position(scan, &fields[0]);
      label.y = scan_position(scan, &fields[1]);
    } else if (limits.positions) {
      label.x = scan.padded_number();
      label.y = scan.padded_number();
    } else {
      scan.pass_fields<2>();
    }
    label.node = scan.padded_number();
    label.text.assign(scan.line());
  }
  in.skip_to(scan.p);
}

int read_block(TextReader& in, int limit, std::vector<std::string>& block) {
  const short n = read_number(in);
  int left_out = 0;
  for (int e = 0; e <= n; ++e) {
    if (e >= limit && in.at_end()) break;
    std::string entry;
    in.read_field(entry);
    if (e < limit) {
      block.push_back(std::move(entry));
    } else {
      ++left_out;
    }
  }
  return left_out;
}

void read_analysis(TextReader& in, const CircuitReadLimits& limits, CircuitRead& read) {
  CircuitFile& file = read.file;
  for (std::size_t b = 0; b < file.blocks.size(); ++b)
    read.block_entries_left_out[b] = read_block(in, limits.block_entries, file.blocks[b]);
  for (std::string& letters : file.option_letters) in.read_field(letters);

  const short r = read_number(in);
  const short k = read_number(in);
  for (int row = 0; row <= r; ++row) {
    if (row >= limits.curve_rows && in.at_end()) break;
    const bool row_kept = row < limits.curve_rows;
    if (row_kept) file.curve_table.emplace_back();
    for (int e = 0; e <= k; ++e) {
      if (e >= limits.curve_entries && in.at_end()) break;
      std::string entry;
      in.read_line(entry);
      if (row_kept && e < limits.curve_entries) {
        file.curve_table.back().push_back(std::move(entry));
      } else {
        ++read.curve_entries_left_out;
      }
    }
  }
  const short n = read_number(in);
  for (int e = 0; e <= n; ++e) {
    if (e >= limits.curve_masks && in.at_end()) break;
    const short mask = read_number(in);
    if (e < limits.curve_masks) {
      file.curve_masks.push_back(mask);
    } else {
      ++read.curve_entries_left_out;
    }
  }
}

void read_converter_items(TextReader& in, CircuitFile& file) {
  const short n = read_number(in);
  for (int row = 0; row < kAnalysisRows && !in.at_end(); ++row) {
    auto& entries = file.analysis_rows.emplace_back();
    for (int e = 0; e <= n && !in.at_end(); ++e) in.read_line(entries.emplace_back());
  }
  const short s = read_number(in);
  for (int e = 0; e <= s && !in.at_end(); ++e) in.read_line(file.spare.emplace_back());
}

}  // namespace

CircuitRead read_circuit_file(TextReader& in, CircuitPart part, const CircuitReadLimits& limits,
                              CircuitPlacementText* placement_text) {
  CircuitRead read;
  // The records are scanned where they stand in a padded text.
  in.pad();
  for (std::size_t i = 0; i < kCircuitHeader.size(); ++i) in.skip_field();
  in.read_field(read.file.library_name);
  read_components(in, limits, read, placement_text);
  read_labels(in, limits, read, placement_text);
  if (part != CircuitPart::kComponents) {
    read_analysis(in, limits, read);
    if (part == CircuitPart::kWhole) read_converter_items(in, read.file);
  }
  return read;
}

void CircuitFile::add_component(std::string_view kind_name, int x, int y, int orientation, int last_pin,
                                std::span<const int> nodes, std::string_view text) {
  CircuitComponentRecord& c = components.emplace_back();
  c.kind_name = static_cast<std::uint32_t>(kind_names.size());
  kind_names.push_back({pooled(texts, kind_name), static_cast<std::uint32_t>(kind_name.size())});
  c.text_at = pooled(texts, text);
  c.text_size = static_cast<std::uint32_t>(text.size());
  c.nodes_at = static_cast<std::uint32_t>(component_nodes.size());
  c.node_count = static_cast<std::uint32_t>(nodes.size());
  for (const int node : nodes) component_nodes.push_back(static_cast<std::int16_t>(node));
  c.x = static_cast<std::int16_t>(x);
  c.y = static_cast<std::int16_t>(y);
  c.orientation = static_cast<std::int16_t>(orientation);
  c.last_pin = static_cast<std::int16_t>(last_pin);
}

int pin_of_label_text(std::string_view text) {
  if (text.size() < 4 || text[0] != 'P' || text[1] != 'I' || text[2] != 'N') return -1;
  // The leading zeros passed, the last character kept: it must be the one left, a
  // digit from 1 to 8.
  std::size_t k = 3;
  while (k + 1 < text.size() && text[k] == '0') ++k;
  if (k + 1 != text.size()) return -1;
  const char digit = text[k];
  return digit >= '1' && digit <= '8' ? digit - '1' : -1;
}

std::string circuit_number_form(int n) {
  char text[kIntChars + 2];
  return std::string(text, put_number_form(text, n));
}

void CircuitFileWriter::grow(std::size_t n) {
  std::size_t capacity = std::max(2 * capacity_, std::max(size_ + n, std::size_t{1} << 15));
  auto bigger = std::make_unique<char[]>(capacity);
  if (size_ != 0) std::memcpy(bigger.get(), buffer_.get(), size_);
  buffer_ = std::move(bigger);
  capacity_ = capacity;
}

void CircuitFileWriter::line(std::string_view t) {
  char* p = put_text(room(t.size() + 2), t);
  size_ = static_cast<std::size_t>(put_line_end(p) - buffer_.get());
}

void CircuitFileWriter::number_line(int n) {
  char* p = put_number_form(room(kIntChars + 4), n);
  size_ = static_cast<std::size_t>(put_line_end(p) - buffer_.get());
}

// A list as its number line (the last entry's index) and one text line per entry.
void CircuitFileWriter::list(const std::vector<std::string>& entries) {
  number_line(static_cast<int>(entries.size()) - 1);
  for (const std::string& t : entries) line(t);
}

void CircuitFileWriter::start(std::string_view library_name) {
  size_ = 0;
  for (std::string_view header : kCircuitHeader) line(header);
  line(library_name);
}

void CircuitFileWriter::component_count(int count) { number_line(count); }

void CircuitFileWriter::label_count(int count) {
  number_line(0);
  number_line(count);
}

void CircuitFileWriter::analysis(const CircuitFile& file) {
  for (const auto& block : file.blocks) list(block);
  for (const std::string& letters : file.option_letters) line(letters);

  number_line(static_cast<int>(file.curve_table.size()) - 1);
  number_line(file.curve_table.empty() ? -1 : static_cast<int>(file.curve_table.front().size()) - 1);
  for (const auto& row : file.curve_table)
    for (const std::string& t : row) line(t);

  number_line(static_cast<int>(file.curve_masks.size()) - 1);
  for (int m : file.curve_masks) number_line(m);

  number_line(file.analysis_rows.empty() ? -1 : static_cast<int>(file.analysis_rows.front().size()) - 1);
  for (const auto& row : file.analysis_rows)
    for (const std::string& t : row) line(t);

  list(file.spare);

  line(kCircuitTrailer);
  line("");
}

std::string circuit_file_text(const CircuitFile& file) {
  CircuitFileWriter out;
  out.start(file.library_name);
  out.component_count(static_cast<int>(file.components.size()));
  std::vector<int> nodes;
  for (const CircuitComponentRecord& c : file.components) {
    const std::span<const std::int16_t> record_nodes = file.nodes(c);
    nodes.assign(record_nodes.begin(), record_nodes.end());
    out.component(file.kind_name(c), c.x, c.y, c.orientation, c.last_pin, nodes, file.text(c));
  }
  out.label_count(static_cast<int>(file.labels.size()));
  for (const CircuitLabelRecord& label : file.labels) out.label(label.x, label.y, label.node, label.text);
  out.analysis(file);
  return std::string(out.text());
}

}  // namespace qlx::formats
