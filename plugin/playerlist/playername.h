// Player names as the player list holds them.
//
// A list of two million players would otherwise be two million string
// objects, each with a heap block of its own. Here a name is one pointer
// wide: the names of a loaded or imported list lie back to back in the large
// blocks of a name_store, and a player_name points into it; a name made from
// any other text owns a heap copy, as a std::string would.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The names of one list, stored back to back in a few large blocks that it
// owns. An entry is a length byte, the name's bytes and a NUL, at an even
// address. Entries never move; they are freed with the store.
class name_store {
 public:
  // `block_size`: the size of the blocks taken from the heap (a block is
  // larger when one entry needs more).
  explicit name_store(size_t block_size = DEFAULT_BLOCK);
  // Moving hands the blocks over (names taken from them stay valid) and
  // leaves the source empty.
  name_store(name_store&& other) noexcept { swap(other); }
  name_store& operator=(name_store&& other) noexcept {
    name_store taken(std::move(other));
    swap(taken);
    return *this;
  }
  void swap(name_store& other) noexcept;

  // Adds an entry for a name of `length` bytes (at most 255) and returns it:
  // entry[0] is the length and entry[1 + length] the NUL; the caller writes
  // the name's bytes to entry + 1.
  uint8_t* add(size_t length);
  // Adds `text` (at most 255 bytes) and returns its entry.
  const uint8_t* add(std::string_view text) {
    const size_t length = text.size() < 255 ? text.size() : 255;
    uint8_t* entry = add(length);
    if (length > 0) std::memcpy(entry + 1, text.data(), length);
    return entry;
  }

  // Bytes taken from the heap so far.
  size_t capacity() const { return taken_; }

  static constexpr size_t DEFAULT_BLOCK = size_t{1} << 20;

 private:
  // Starts a new block with room for at least `size` bytes.
  void new_block(size_t size);

  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  uint8_t* next_ = nullptr;
  uint8_t* end_ = nullptr;
  size_t block_size_ = DEFAULT_BLOCK;
  size_t taken_ = 0;
};

// A player's name, read like a const std::string: it converts to
// std::string_view and std::string, compares with text, and offers the
// reading members of std::string. Copying gives a name that owns its bytes;
// moving hands the bytes over. A name taken from a name_store (in_store) is
// valid as long as the store; every other name is valid for its own life.
// Pointer-sized and 4-byte aligned, so a record holding one packs tightly.
class player_name {
 public:
  static constexpr size_t npos = std::string::npos;

  player_name() = default;
  player_name(std::string_view text) { own(text); }
  player_name(const std::string& text) { own(text); }
  player_name(const char* text) { own(text); }
  player_name(const player_name& other) { own(other.view()); }
  player_name(player_name&& other) noexcept : bits_(other.bits_) { other.bits_ = {}; }
  ~player_name() { release(); }

  player_name& operator=(const player_name& other);
  player_name& operator=(player_name&& other) noexcept {
    if (this != &other) {
      release();
      bits_ = other.bits_;
      other.bits_ = {};
    }
    return *this;
  }
  player_name& operator=(std::string_view text);
  player_name& operator=(const std::string& text) { return *this = std::string_view(text); }
  player_name& operator=(const char* text) { return *this = std::string_view(text); }

  // The name held by a name_store entry (see name_store::add); it owns nothing.
  static player_name in_store(const uint8_t* entry);
  // Heap bytes that this name owns (0 for a name in a store).
  size_t owned_bytes() const noexcept { return (address() & 1) ? sizeof(size_t) + size() + 1 : 0; }

  std::string_view view() const noexcept;
  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return std::string(view()); }

  // The first byte; no memory is read, so it may be handed to a prefetch.
  const char* data() const noexcept;
  // The bytes followed by a NUL.
  const char* c_str() const noexcept { return data(); }
  size_t size() const noexcept { return view().size(); }
  size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](size_t i) const noexcept { return data()[i]; }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[size() - 1]; }

  size_t find(std::string_view text, size_t pos = 0) const noexcept;
  size_t find(char c, size_t pos = 0) const noexcept;
  size_t rfind(std::string_view text, size_t pos = npos) const noexcept;
  size_t rfind(char c, size_t pos = npos) const noexcept;
  std::string substr(size_t pos = 0, size_t count = npos) const;
  bool starts_with(std::string_view text) const noexcept { return view().starts_with(text); }
  bool ends_with(std::string_view text) const noexcept { return view().ends_with(text); }
  int compare(std::string_view text) const noexcept { return view().compare(text); }

  // Compared with any text (and with another name) byte by byte, as
  // std::string_view compares.
  template <class T>
  requires std::is_convertible_v<const T&, std::string_view>
  friend bool operator==(const player_name& a, const T& b) noexcept {
    return a.view() == std::string_view(b);
  }
  template <class T>
  requires std::is_convertible_v<const T&, std::string_view>
  friend std::strong_ordering operator<=>(const player_name& a, const T& b) noexcept {
    return a.view() <=> std::string_view(b);
  }

 private:
  // The entry's address, bit 0 set when the name owns it. An owned entry is
  // a heap block: the length (size_t), the bytes, a NUL. Held as 32-bit
  // halves so that the name needs only 4-byte alignment.
  struct address_bits {
    uint32_t half[sizeof(void*) / 4] = {};
  };
  address_bits bits_;

  uintptr_t address() const noexcept {
    uintptr_t a;
    std::memcpy(&a, bits_.half, sizeof a);
    return a;
  }
  void set_address(uintptr_t a) noexcept { std::memcpy(bits_.half, &a, sizeof a); }
  void own(std::string_view text);
  void release() noexcept {
    const uintptr_t a = address();
    if (a & 1) free_owned(a - 1);
    set_address(0);
  }
  static void free_owned(uintptr_t block) noexcept;
};

static_assert(sizeof(player_name) == sizeof(void*) && alignof(player_name) == 4);

std::ostream& operator<<(std::ostream& out, const player_name& name);

// Concatenation gives a std::string, as it does for std::string.
template <class T>
requires std::is_convertible_v<const T&, std::string_view> std::string operator+(
    const player_name& a, const T& b) {
  std::string_view x = a, y = b;
  std::string out;
  out.reserve(x.size() + y.size());
  return out.append(x).append(y);
}
template <class T>
requires(std::is_convertible_v<const T&, std::string_view> &&
         !std::is_same_v<T, player_name>) std::string
operator+(const T& a, const player_name& b) {
  std::string_view x = a, y = b;
  std::string out;
  out.reserve(x.size() + y.size());
  return out.append(x).append(y);
}
inline std::string operator+(const player_name& a, char b) {
  return std::string(a.view()) + b;
}
inline std::string operator+(char a, const player_name& b) {
  return a + std::string(b.view());
}

// The paths taken once per name are defined here so that callers inline them.

inline uint8_t* name_store::add(size_t length) {
  // Length byte, bytes, NUL, rounded up so that the next entry starts at an
  // even address too (bit 0 of a name's address tells an owned name apart).
  const size_t size = (length + 3) & ~size_t{1};
  if (static_cast<size_t>(end_ - next_) < size) new_block(size);
  uint8_t* entry = next_;
  next_ += size;
  entry[0] = static_cast<uint8_t>(length);
  entry[1 + length] = 0;
  return entry;
}

inline player_name player_name::in_store(const uint8_t* entry) {
  player_name name;
  name.set_address(reinterpret_cast<uintptr_t>(entry));
  return name;
}

inline std::string_view player_name::view() const noexcept {
  const uintptr_t a = address();
  if ((a & 1) == 0) {
    if (a == 0) return std::string_view("", 0);  // data() is never null
    const uint8_t* entry = reinterpret_cast<const uint8_t*>(a);
    return {reinterpret_cast<const char*>(entry + 1), entry[0]};
  }
  const char* block = reinterpret_cast<const char*>(a - 1);
  size_t length;
  std::memcpy(&length, block, sizeof length);
  return {block + sizeof length, length};
}

inline const char* player_name::data() const noexcept {
  const uintptr_t a = address();
  if (a == 0) return "";
  return reinterpret_cast<const char*>((a & 1) == 0 ? a + 1 : a - 1 + sizeof(size_t));
}
