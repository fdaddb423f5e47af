// Chunks deflated on several threads reach the writer once each, in order,
// as zlib streams of the chunk's bytes shuffled by significance, whatever the
// thread count; a writer's error ends the work and reaches the caller.
#include "driver/formats/netcdf/threaded_deflate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kChunkFloats = 6 * 5;

// Distinct bits in every float of every chunk, NaN and -0 included.
void fillChunk(std::size_t index, float *chunk) {
  for (std::size_t k = 0; k < kChunkFloats; ++k) {
    const std::uint32_t bits = static_cast<std::uint32_t>(index * 2654435761u + k * 40503u);
    std::memcpy(&chunk[k], &bits, sizeof bits);
  }
}

std::vector<unsigned char> shuffled(std::size_t index) {
  std::vector<float> chunk(kChunkFloats);
  fillChunk(index, chunk.data());
  std::vector<unsigned char> bytes(kChunkFloats * 4);
  for (std::size_t e = 0; e < kChunkFloats; ++e)
    for (std::size_t b = 0; b < 4; ++b)
      bytes[b * kChunkFloats + e] =
          reinterpret_cast<const unsigned char *>(chunk.data())[e * 4 + b];
  return bytes;
}

const galevox::Deflater kDeflater{compress2, compressBound, 4};

struct OrderCase {
  std::size_t count;
  int threads;
};

void PrintTo(const OrderCase &c, std::ostream *os) {
  *os << c.count << " chunks on " << c.threads << " threads";
}

class ChunkDeflate : public testing::TestWithParam<OrderCase> {};

TEST_P(ChunkDeflate, WritesEveryChunkInOrderAsHdf5WouldStoreIt) {
  std::vector<std::size_t> order;
  galevox::deflateChunks(
      GetParam().count, kChunkFloats, kDeflater, GetParam().threads, fillChunk,
      [&](std::size_t index, const unsigned char *bytes, std::size_t size) {
        order.push_back(index);
        const std::vector<unsigned char> expected = shuffled(index);
        std::vector<unsigned char> packed(compressBound(expected.size()));
        uLongf packedSize = packed.size();
        ASSERT_EQ(compress2(packed.data(), &packedSize, expected.data(), expected.size(), 4), Z_OK);
        ASSERT_EQ(size, packedSize) << "chunk " << index;
        EXPECT_EQ(std::memcmp(bytes, packed.data(), size), 0) << "chunk " << index;
      });
  ASSERT_EQ(order.size(), GetParam().count);
  for (std::size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(order[i], i);
}

// A ring of 32 slots a thread: no chunk, fewer chunks than slots, and
// several times around the ring with a rest.
INSTANTIATE_TEST_SUITE_P(Counts, ChunkDeflate,
                         testing::Values(OrderCase{0, 2}, OrderCase{1, 3}, OrderCase{65, 1},
                                         OrderCase{200, 2}, OrderCase{200, 3}),
                         [](const testing::TestParamInfo<OrderCase> &info) {
                           return std::to_string(info.param.count) + "ChunksOn" +
                                  std::to_string(info.param.threads) + "Threads";
                         });

TEST(ChunkDeflateErrors, AWriterErrorStopsTheWritesAndReachesTheCaller) {
  std::vector<std::size_t> written;
  try {
    galevox::deflateChunks(200, kChunkFloats, kDeflater, 2, fillChunk,
                           [&](std::size_t index, const unsigned char *, std::size_t) {
                             if (index == 70)
                               throw std::runtime_error("disk full");
                             written.push_back(index);
                           });
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "disk full");
  }
  EXPECT_EQ(written.size(), 70u);
}

} // namespace
