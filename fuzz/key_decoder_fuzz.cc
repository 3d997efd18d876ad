// The key decoder fed any bytes with pauses anywhere, in a UTF-8 or an
// eight-bit terminal, sending Alt as the eighth bit or not, with a few
// sequences added as a terminal description adds them. Every keystroke must
// be one the PC keyboard can report, every pause must leave nothing held,
// and feeding the same bytes split at every point, draining and pausing
// where nothing is held, must give the same keys.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzed_input.h"
#include "host/keys.h"
#include "invariants.h"
#include "term/key_decoder.h"

namespace kivo {
namespace {

struct Chunk {
  std::string bytes;
  bool pause_after;
};

// Keys a terminal description may name.
constexpr PcKey kDescribedKeys[] = {
    extended_key(ext::kF1),    extended_key(ext::kF10),      extended_key(ext::kHome),
    extended_key(ext::kDel),   extended_key(ext::kCtrlLeft), extended_key(ext::kShiftTab),
    extended_key(ext::kAltF5), extended_key(ext::kCtrlPgUp), PcKey{kEnterChar, 28},
};

void drain(KeyDecoder& decoder, std::vector<PcKey>& keys) {
  PcKey key;
  while (decoder.next(key)) keys.push_back(key);
}

void pause(KeyDecoder& decoder) {
  decoder.timeout();
  if (decoder.pending()) fail("bytes held after a pause");
}

}  // namespace
}  // namespace kivo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kivo;
  FuzzedInput in(data, size);
  const bool utf8 = in.take_bool();
  const bool meta_bit = in.take_bool();
  struct Added {
    std::string bytes;
    PcKey key;
  };
  std::vector<Added> added(in.take_in_range<size_t>(0, 3));
  for (Added& a : added) {
    a.bytes = "\x1b" + in.take_string(6);
    a.key = kDescribedKeys[in.take_in_range<size_t>(0, std::size(kDescribedKeys) - 1)];
  }
  std::vector<Chunk> chunks;
  while (in.remaining_bytes() > 0) {
    Chunk c;
    c.bytes = in.take_string(64);
    c.pause_after = in.take_bool();
    chunks.push_back(std::move(c));
  }

  const auto make = [&] {
    KeyDecoder d(utf8, meta_bit);
    for (const Added& a : added) d.add_sequence(a.bytes, a.key);
    return d;
  };

  // As the terminal reads it: each chunk at once, keys taken at the end.
  KeyDecoder whole = make();
  std::vector<PcKey> whole_keys;
  for (const Chunk& c : chunks) {
    whole.feed(c.bytes);
    if (c.pause_after) pause(whole);
  }
  pause(whole);
  drain(whole, whole_keys);

  // Byte by byte, keys taken after each byte, and a pause wherever nothing
  // is held, which must change nothing.
  KeyDecoder split = make();
  std::vector<PcKey> split_keys;
  for (const Chunk& c : chunks) {
    for (char b : c.bytes) {
      split.feed(static_cast<uint8_t>(b));
      drain(split, split_keys);
      if (!split.pending()) split.timeout();
      drain(split, split_keys);
    }
    if (c.pause_after) pause(split);
    drain(split, split_keys);
  }
  pause(split);
  drain(split, split_keys);

  if (split_keys != whole_keys) fail("keys differ when the bytes are split");
  for (const PcKey& k : whole_keys) {
    if (!bios_reports(k)) {
      std::fprintf(stderr, "key decoder: keystroke %02x/%02x\n", k.ascii, k.scan);
      fail("a keystroke the PC keyboard cannot report");
    }
  }
  return 0;
}
