/*
 * Answers two questions for the section conversion: where an old parameter goes, and which
 * constants a new record receives. Map arrays are indexed by old number and hold new numbers. The
 * converter writes the mapped pairs first and the fixed values afterwards, so a fixed value wins
 * in plane 0 where both name one parameter.
 */
#include "libconv/conversion_tables.h"

namespace qlx::libconv {
namespace f = qlx::formats;
namespace {

// Old diode parameters: 0 IS, 1 BV, 2 (dropped), 3 RS, 4 CJO, 5 unused, 6 EG, 7 M,
// 8 VJ, 9 TT in their new places.
constexpr std::array<int, 10> kDiodeMap = {0, 12, kDropped, 1, 4, 13, 7, 6, 5, 3};
// These targets and the numbers in kMosFixed do not overlap and together cover 0 to 46; a change
// to one table has to keep that in step with the other.
constexpr std::array<int, 13> kMosMap = {0, 1, 43, 44, 5, 6, kDropped, kDropped, 45, 15, 16, 17, 46};

constexpr FixedValue kOpaFixed[] = {{11, 100000.0f}};
constexpr FixedValue kDioFixed[] = {{2, 1.0f}, {8, 2.0f}, {9, 0.0f}, {10, 1.0f}, {11, 0.5f}};
// Entry 2 fills the place the mapping drops. Entry 17 can also be mapped, and then 100 replaces
// its first value.
constexpr FixedValue kBjtFixed[] = {
    {2, 3.0f},     {17, 100.0f},  {18, 1.0f},  {19, 1.0f},    {20, 1e-16f}, {21, 1e-16f},
    {22, 1.0f},    {23, 1.0f},    {24, 1.5f},  {25, 2.0f},    {26, 0.0f},   {27, 1.0f},
    {28, 1.0f},    {29, 1000.0f}, {30, 0.0f},  {31, 0.0f},    {32, 0.0f},   {33, 1.0f},
    {34, 0.75f},   {35, 0.5f},    {36, 3.0f},  {37, 0.0f},    {38, 1.0f},   {39, 0.5f}};
constexpr FixedValue kMosFixed[] = {
    {2, 4e-11f},  {3, 4e-11f},  {4, 2e-10f},  {7, 1e-4f},   {8, 1e-4f},   {9, 0.0f},
    {10, 0.0f},   {11, 0.0f},   {12, 0.0f},   {13, 0.0f},   {14, 0.0f},   {18, 1e-14f},
    {19, 0.8f},   {20, 0.0f},   {21, 0.0f},   {22, 0.5f},   {23, 0.0f},   {24, 0.333f},
    {25, 1e-8f},  {26, 1e-7f},  {27, 1e15f},  {28, 1e10f},  {29, 1e10f},  {30, 0.0f},
    {31, 0.0f},   {32, 600.0f}, {33, 0.0f},   {34, 0.0f},   {35, 0.0f},   {36, 0.0f},
    {37, 0.0f},   {38, 0.0f},   {39, 1.0f},   {40, 0.5f},   {41, 1.0f},   {42, 0.0f}};
constexpr FixedValue kJftFixed[] = {{0, -2.0f}, {1, 1e-4f}, {2, 0.0f},   {3, 0.0f},
                                    {4, 0.0f},  {5, 0.0f},  {6, 0.0f},   {7, 1.0f},
                                    {8, 1e-14f}, {9, 0.0f}, {10, 1.0f},  {11, 0.5f}};

}  // namespace

int mapped_parameter(int kind, int old_parameter) {
  // Numbers outside the map count as dropped, for example -1 or 10 for diodes. The generic
  // parameter lets one lambda take arrays of different lengths.
  auto from = [&](auto& map) {
    return old_parameter >= 0 && old_parameter < static_cast<int>(map.size()) ? map[old_parameter]
                                                                               : kDropped;
  };
  switch (kind) {
    case f::kDio: return from(kDiodeMap);
    case f::kBjt: return old_parameter == 2 ? kDropped : old_parameter;
    case f::kMos: return from(kMosMap);
    default: return old_parameter;
  }
}

std::span<const FixedValue> fixed_values(int kind) {
  switch (kind) {
    case f::kOpa: return kOpaFixed;
    case f::kDio: return kDioFixed;
    case f::kBjt: return kBjtFixed;
    case f::kMos: return kMosFixed;
    case f::kJft: return kJftFixed;
    // An empty span makes the caller's loop do nothing, so such kinds keep just their mapped
    // values.
    default: return {};
  }
}

}  // namespace qlx::libconv
