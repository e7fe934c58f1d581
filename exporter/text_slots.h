// An open-addressing index of entry numbers by text, for the tables of one element
// walk: the owner keeps the texts (an entry number gives its text through a callback)
// and the index keeps only the numbers, so adding an entry allocates nothing once the
// slots have grown to the size of a circuit. Clearing keeps the slots' memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qlx::exporter {

// FNV-1a: the hash of no bytes, and the hash with one more byte.
inline constexpr std::uint64_t kEmptyTextHash = 14695981039346656037ull;
inline std::uint64_t text_hash_step(std::uint64_t hash, char ch) {
  return (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
}

// FNV-1a over the bytes of a text, each byte passed through `fold` first.
template <class Fold>
std::uint64_t text_hash(std::string_view text, Fold fold) {
  std::uint64_t hash = kEmptyTextHash;
  for (char ch : text) hash = text_hash_step(hash, fold(ch));
  return hash;
}

class TextSlots {
 public:
  void clear() {
    std::fill(slots_.begin(), slots_.end(), kEmpty);
    used_ = 0;
  }

  // The entry whose text `same(entry)` accepts among those of the text's hash; -1 for
  // none.
  template <class Same>
  int find(std::uint64_t hash, Same same) const {
    if (slots_.empty()) return -1;
    for (std::size_t at = hash & mask(); slots_[at].entry != kEmpty.entry; at = (at + 1) & mask()) {
      if (slots_[at].hash == hash && same(slots_[at].entry)) return slots_[at].entry;
    }
    return -1;
  }

  // Adds an entry of a text that find did not find.
  void insert(std::uint64_t hash, int entry) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    place(hash, entry);
    ++used_;
  }

 private:
  struct Slot {
    std::uint64_t hash;
    int entry;
  };
  static constexpr Slot kEmpty{0, -1};

  std::size_t mask() const { return slots_.size() - 1; }

  void place(std::uint64_t hash, int entry) {
    std::size_t at = hash & mask();
    while (slots_[at].entry != kEmpty.entry) at = (at + 1) & mask();
    slots_[at] = {hash, entry};
  }

  void grow() {
    std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, 64), kEmpty);
    old.swap(slots_);
    for (const Slot& slot : old)
      if (slot.entry != kEmpty.entry) place(slot.hash, slot.entry);
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// Texts made from a key text and kept: each key's text is made once, the first time it
// is asked for.
class TextMemo {
 public:
  // The text kept for the key; nullptr when none is kept yet.
  const std::string* find(std::string_view key) const {
    const int entry = index_.find(hash(key), [&](int e) { return entries_[static_cast<std::size_t>(e)].first == key; });
    return entry < 0 ? nullptr : &entries_[static_cast<std::size_t>(entry)].second;
  }
  // Keeps the text of a key that find did not find.
  const std::string& add(std::string_view key, std::string text) {
    entries_.emplace_back(std::string(key), std::move(text));
    index_.insert(hash(key), static_cast<int>(entries_.size()) - 1);
    return entries_.back().second;
  }

 private:
  static std::uint64_t hash(std::string_view key) {
    return text_hash(key, [](char ch) { return ch; });
  }

  std::vector<std::pair<std::string, std::string>> entries_;
  TextSlots index_;
};

}  // namespace qlx::exporter
