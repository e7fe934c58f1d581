// Zero-filled 1-D, 2-D and 3-D arrays, each in one contiguous block so that a whole
// array image loads into it at once. Creating an array through its handle first frees
// what the handle held; an allocation failure prints "redim1 error", "redim2 error"
// or "redim3_ error" on a line of its own and ends the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

namespace qlx::console {

// Prints the allocation message of a shape (1, 2 or 3) and ends the run.
[[noreturn]] void allocation_failed(int shape);

// Fills the vector with count zero elements; a count too large to hold (the
// element count of a shape overflowing, or beyond what the heap gives) is an
// allocation failure of that shape, never a crash or a smaller array.
template <typename T>
void assign_zeroed(std::vector<T>& data, std::size_t count, bool count_overflowed, int shape) {
  if (count_overflowed) allocation_failed(shape);
  try {
    data.assign(count, T{});
  } catch (const std::bad_alloc&) {
    allocation_failed(shape);
  } catch (const std::length_error&) {
    allocation_failed(shape);
  }
}

template <typename T>
class Array1D {
 public:
  void create(std::size_t n) {
    free();
    assign_zeroed(data_, n, false, 1);
  }
  void free() { std::vector<T>().swap(data_); }
  bool empty() const { return data_.empty(); }
  std::size_t size() const { return data_.size(); }
  T& operator[](std::size_t i) { return data_.at(i); }
  const T& operator[](std::size_t i) const { return data_.at(i); }
  std::span<std::uint8_t> bytes() {
    return {reinterpret_cast<std::uint8_t*>(data_.data()), data_.size() * sizeof(T)};
  }
  std::span<const T> values() const { return data_; }

 private:
  std::vector<T> data_;
};

// Element (k, j) of r rows by c columns lies at k * c + j: row k is one run of c.
template <typename T>
class Array2D {
 public:
  void create(std::size_t rows, std::size_t columns) {
    free();
    std::size_t count = 0;
    bool overflowed = __builtin_mul_overflow(rows, columns, &count);
    assign_zeroed(data_, count, overflowed, 2);
    rows_ = rows;
    columns_ = columns;
  }
  void free() {
    std::vector<T>().swap(data_);
    rows_ = columns_ = 0;
  }
  bool empty() const { return data_.empty(); }
  std::size_t rows() const { return rows_; }
  std::size_t columns() const { return columns_; }
  T& at(std::size_t row, std::size_t column) { return data_.at(index(row, column)); }
  const T& at(std::size_t row, std::size_t column) const {
    return data_.at(index(row, column));
  }
  std::span<std::uint8_t> bytes() {
    return {reinterpret_cast<std::uint8_t*>(data_.data()), data_.size() * sizeof(T)};
  }

 private:
  std::size_t index(std::size_t row, std::size_t column) const {
    if (row >= rows_ || column >= columns_) return data_.size();  // at() then throws
    return row * columns_ + column;
  }
  std::vector<T> data_;
  std::size_t rows_ = 0, columns_ = 0;
};

// Element (i, j, k) of d1 x d2 x d3 lies at (j + i * d2) * d3 + k.
template <typename T>
class Array3D {
 public:
  void create(std::size_t d1, std::size_t d2, std::size_t d3) {
    free();
    std::size_t plane = 0, count = 0;
    bool overflowed = __builtin_mul_overflow(d1, d2, &plane) ||
                      __builtin_mul_overflow(plane, d3, &count);
    assign_zeroed(data_, count, overflowed, 3);
    d1_ = d1;
    d2_ = d2;
    d3_ = d3;
  }
  void free() {
    std::vector<T>().swap(data_);
    d1_ = d2_ = d3_ = 0;
  }
  bool empty() const { return data_.empty(); }
  std::size_t extent(int dim) const { return dim == 0 ? d1_ : dim == 1 ? d2_ : d3_; }
  T& at(std::size_t i, std::size_t j, std::size_t k) { return data_.at(index(i, j, k)); }
  const T& at(std::size_t i, std::size_t j, std::size_t k) const {
    return data_.at(index(i, j, k));
  }
  std::span<std::uint8_t> bytes() {
    return {reinterpret_cast<std::uint8_t*>(data_.data()), data_.size() * sizeof(T)};
  }

 private:
  std::size_t index(std::size_t i, std::size_t j, std::size_t k) const {
    if (i >= d1_ || j >= d2_ || k >= d3_) return data_.size();
    return (j + i * d2_) * d3_ + k;
  }
  std::vector<T> data_;
  std::size_t d1_ = 0, d2_ = 0, d3_ = 0;
};

}  // namespace qlx::console
