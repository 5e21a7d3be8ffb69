// Player names: the name store's blocks and the names that own their bytes.
#include "playerlist/playername.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <ostream>
#include <utility>

name_store::name_store(size_t block_size) : block_size_(block_size) {}

void name_store::swap(name_store& other) noexcept {
  blocks_.swap(other.blocks_);
  std::swap(next_, other.next_);
  std::swap(end_, other.end_);
  std::swap(block_size_, other.block_size_);
  std::swap(taken_, other.taken_);
}

void name_store::new_block(size_t size) {
  const size_t block = std::max(block_size_, size);
  // Not zeroed: only the pages that entries are written to are touched.
  blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(block));
  next_ = blocks_.back().get();
  end_ = next_ + block;
  taken_ += block;
}

void player_name::own(std::string_view text) {
  if (text.empty()) {
    set_address(0);
    return;
  }
  // A heap block is aligned at least to its size_t, so bit 0 is free.
  const size_t length = text.size();
  char* block = static_cast<char*>(::operator new(sizeof length + length + 1));
  std::memcpy(block, &length, sizeof length);
  std::memcpy(block + sizeof length, text.data(), length);
  block[sizeof length + length] = 0;
  set_address(reinterpret_cast<uintptr_t>(block) | 1);
}

void player_name::free_owned(uintptr_t block) noexcept {
  ::operator delete(reinterpret_cast<void*>(block));
}

player_name& player_name::operator=(const player_name& other) {
  if (this != &other) *this = other.view();
  return *this;
}

player_name& player_name::operator=(std::string_view text) {
  // Made first, so that text taken from this name itself stays readable.
  player_name made(text);
  return *this = std::move(made);
}

size_t player_name::find(std::string_view text, size_t pos) const noexcept {
  return view().find(text, pos);
}

size_t player_name::find(char c, size_t pos) const noexcept {
  return view().find(c, pos);
}

size_t player_name::rfind(std::string_view text, size_t pos) const noexcept {
  return view().rfind(text, pos);
}

size_t player_name::rfind(char c, size_t pos) const noexcept {
  return view().rfind(c, pos);
}

std::string player_name::substr(size_t pos, size_t count) const {
  return std::string(view().substr(pos, count));
}

std::ostream& operator<<(std::ostream& out, const player_name& name) {
  return out << name.view();
}
