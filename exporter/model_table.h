// The model table: the models the element lines of a deck name, one .MODEL card each,
// and the generated model list of the models made from element texts (temperature
// coefficients and switch thresholds) with their generated names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/deck.h"
#include "exporter/element_walk.h"
#include "exporter/key_index.h"
#include "formats/library.h"

namespace qlx::exporter {

// Model kind codes of the model table: the library's model kinds and the generated ones.
inline constexpr std::int16_t kModelCodeDiode = formats::kDio;
inline constexpr std::int16_t kModelCodeBipolar = formats::kBjt;
inline constexpr std::int16_t kModelCodeMos = formats::kMos;
inline constexpr std::int16_t kModelCodeJfet = formats::kJft;
inline constexpr std::int16_t kModelCodeRes = -1;
inline constexpr std::int16_t kModelCodeCap = -2;
inline constexpr std::int16_t kModelCodeInd = -3;
inline constexpr std::int16_t kModelCodeISwitch = -4;
inline constexpr std::int16_t kModelCodeVSwitch = -5;

// A model the deck must define: kind code, .MODEL type, record (the alias record of a
// library model, the entry of the generated model list for a generated one), name, and
// for a library model the library whose record it is (empty for a generated one).
// The type, name and library texts are views of texts kept for the run
// (ModelTableIndex::texts, ModelTable::names, or the fixed type words of the generated
// models), so an entry is made and copied without a string of its own.
struct ModelTableEntry {
  std::string_view type_text;
  std::string_view model_name;
  std::string_view library;
  std::uint64_t model_key = 0;  // of a library model with a type letter (ModelTableIndex); 0 otherwise
  std::uint32_t positions = UINT32_MAX;  // the model's place in ModelTableIndex::positions, if it has one
  std::int16_t kind_code = 0;
  std::int16_t record = 0;
};

// A library model name given in the deck (among ModelTable::names), with the model it
// denotes (its library is in the model key). SPICE reads model names ignoring case,
// across all model kinds, so a name denotes one model deck-wide.
struct GivenModelName {
  std::string_view name;
  std::uint64_t model_key = 0;  // as in ModelTableEntry
};

struct GeneratedModel {
  std::string text;           // the model text, own copy
  int model_table_entry = 0;
  std::uint32_t text_number = UINT32_MAX;  // of the text in ModelTable::generated_texts
};

// What the run knows of a model text, by its number in ModelTable::generated_texts:
// its last position in the generated model list, and the card written for it last
// (ModelTable::card_texts).
struct GeneratedTextPlaces {
  std::uint32_t position = UINT32_MAX;
  std::uint32_t card = UINT32_MAX;
};

// Where register_library_model finds a library model and a given name without a scan:
// a number for each library name by its upper-case form, and the position of the entry
// and the given name last registered for each model and for each upper-case name. A
// model is one number, its model key: the library's number, the kind code, the record
// and the type letter. The lists may be emptied by their owners at any time, so a
// position counts only while the list still holds that model or name there; a model is
// registered once per emptying, so its last position is the only one it can have.
struct ModelTableIndex {
  // Not copied: the entries view the texts kept here (a move keeps them in place).
  ModelTableIndex() = default;
  ModelTableIndex(const ModelTableIndex&) = delete;
  ModelTableIndex& operator=(const ModelTableIndex&) = delete;
  ModelTableIndex(ModelTableIndex&&) = default;
  ModelTableIndex& operator=(ModelTableIndex&&) = default;

  KeyIndex libraries;  // the number of each library name
  struct Positions {
    std::uint32_t entry = UINT32_MAX;
    std::uint32_t given_name = UINT32_MAX;
    std::uint32_t card = UINT32_MAX;  // the card written for the model last (ModelTable::card_texts)
    // The type text the model was registered with last, among `texts`.
    std::string_view type_text;
  };
  NumberIndex models;  // by model key: its place in `positions`
  std::vector<Positions> positions;
  KeyIndex given_names;  // by upper-case name: the position of the given name
  // The library named last, as it was spelled (among `texts`), and its number: the
  // elements of a circuit all name one library.
  std::string_view last_library;
  std::uint32_t last_library_number = 0;
  bool has_last_library = false;
  // Every type and library text registered, once each: the entries view them, so an
  // entry is made without copying them (a deque keeps its texts in place as it grows).
  std::deque<std::string> texts;
  std::string upper;    // where a name is upper-cased for a lookup
  std::string comment;  // where the comment of a model given a name of its own is made
};

// A model's card: its key's numbers and texts (the card a model had last is checked
// against them), and where the bytes its lines came to when it was written stand in the
// table's card bytes, with the parameter file it was made from (none for a generated
// model) and the deck's line form then. Every definition that uses the model writes
// the same bytes again.
struct ModelCardText {
  const void* key_parameters = nullptr;
  std::int16_t kind_code = 0;
  std::int16_t record = 0;
  std::string type_text;
  // The entry's view of its type text when the card was made: a text kept for the run
  // (ModelTableIndex::texts or a fixed type word), so an entry viewing the same bytes
  // has the same type without a comparison.
  std::string_view type_view;
  std::string model_name;
  // A generated model's text, by its number in ModelTable::generated_texts; UINT32_MAX
  // for a library model's card.
  std::uint32_t text_number = UINT32_MAX;
  const void* parameters = nullptr;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;  // 0: not written yet
  DeckLineForm written_form;
};

// The choices of the options and the dialect that shape a library card; the cards kept
// were made with these.
struct ModelCardChoices {
  int extended_bjt_parameters = 0;
  int mos_model_level = 0;
  bool known_model_parameters_only = false;
  bool switch_thresholds = false;
  std::string open;
  std::string close;
  bool operator==(const ModelCardChoices&) const = default;
};

struct ModelTable {
  // Not copied: the entries and given names view the names kept here (a move keeps
  // them in place).
  ModelTable() = default;
  ModelTable(const ModelTable&) = delete;
  ModelTable& operator=(const ModelTable&) = delete;
  ModelTable(ModelTable&&) = default;
  ModelTable& operator=(ModelTable&&) = default;

  std::vector<ModelTableEntry> entries;  // one .MODEL card each, in this order
  std::vector<GeneratedModel> generated;  // the generated model list
  KeyIndex generated_texts;               // by model text: its number in generated_text_places
  std::vector<GeneratedTextPlaces> generated_text_places;
  std::vector<long> given_numbers;        // where generated_model_name collects the numbers in use
  // Every library model name the deck has given; kept while the entries of one
  // definition after another are written and emptied.
  std::vector<GivenModelName> given_names;
  // Every name the table has made or been given, once per making, kept for the run
  // (a deque keeps its texts in place as it grows): the entries and given names view
  // them.
  std::deque<std::string> names;
  ModelTableIndex index;
  // The cards written so far in the run with the choices below, by the parameter file,
  // the entry's kind, record, type and name and a generated model's text (card_key is
  // the buffer the key of a lookup is made in); their bytes one after another in
  // card_bytes.
  KeyIndex card_index;
  std::vector<ModelCardText> card_texts;
  std::string card_bytes;
  ModelCardChoices card_choices;
  std::string card_key;
};

// What registering a library model gives the element line: the model's name and, when
// the name the element asked for denotes another model, the comment that says so. Both
// stand in the table: the name is kept for the run; the comment is valid until the
// next registration.
struct LibraryModelName {
  std::string_view name;
  std::string_view comment;  // empty unless the model was given a name of its own
};

// Registers the library model (library, code 1..4, record, first type character) that
// an element names, and returns the name its element line and card carry:
// - a model already in the table keeps the name it has there;
// - a model the deck named before (in an earlier definition) takes that name again;
// - otherwise the requested name, unless it denotes another model in the deck (compared
//   ignoring case): the model then gets a name of its own, the name with a letter in
//   place of or after its end (at most 8 characters), and a comment names both.
// The name is taken as given: callers apply the model name rule once, so the element
// line and the card agree.
LibraryModelName register_library_model(ModelTable& models, std::string_view library, std::int16_t code,
                                        std::int16_t record, std::string_view type_text, std::string_view name);
// The same for an element's text: the name requested is the model name rule's of the
// text, made only when the model is neither in the table nor named before.
LibraryModelName register_library_model_of_text(ModelTable& models, std::string_view library, std::int16_t code,
                                                std::int16_t record, std::string_view type_text,
                                                std::string_view text);

// The generated model name of a model text (" MODR11": a blank, MOD, the letter and a
// number), registering the model when the text is new. The first text of a letter is
// numbered by the letter's name counter + 9; a later, different text whose name is
// already in the generated model list takes the next number still free. The name is
// kept in the table for the run.
std::string_view generated_model_name(ModelTable& models, const NameCounters& counters, int letter_index,
                                      std::string_view model_text);

}  // namespace qlx::exporter
