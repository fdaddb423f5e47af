#include "driver/formats/netcdf/threaded_deflate.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace galevox {
namespace {

// Deflated chunks held ahead of the writer, per thread: enough that no
// thread waits for another's chunk (at least two, up to 32 small ones), few
// enough that they stay about 128 KiB a thread whatever the chunk size.
std::size_t chunksAheadPerThread(std::size_t chunkBytes) {
  return std::clamp<std::size_t>((128 << 10) / std::max<std::size_t>(chunkBytes, 1), 2, 32);
}

// HDF5's shuffle filter: byte b of element e goes to b * elements + e.
void shuffle(const float *chunk, std::size_t floats, unsigned char *out) {
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(chunk);
  for (std::size_t e = 0; e < floats; ++e)
    for (std::size_t b = 0; b < sizeof(float); ++b)
      out[b * floats + e] = bytes[e * sizeof(float) + b];
}

void checkDeflated(int status) {
  if (status == Z_MEM_ERROR)
    throw std::bad_alloc();
  if (status != Z_OK)
    throw std::logic_error("zlib refused to deflate a chunk: status " + std::to_string(status));
}

// Chunks travel through a ring of slots: any thread claims the next index
// while the ring has room, deflates it into its slot, and the calling thread
// writes the slots in index order, deflating too while it waits. Plain
// threads rather than OpenMP's: a process that forks after a write, as a
// Python pool does, would otherwise find OpenMP's threads gone in the child.
class ChunkRing {
public:
  ChunkRing(std::size_t count, std::size_t chunkFloats, const Deflater &deflater,
            std::size_t threads, const std::function<void(std::size_t, float *)> &fill)
      : count_(count), chunkFloats_(chunkFloats), deflater_(deflater), fill_(fill),
        packedBytes_(deflater.bound(chunkFloats * sizeof(float))),
        slots_(threads * chunksAheadPerThread(chunkFloats * sizeof(float))),
        packed_(slots_ * packedBytes_), sizes_(slots_), statuses_(slots_), ready_(slots_, false),
        scratch_(threads, Scratch(chunkFloats)) {}

  // Deflates chunks on helper thread t (1 to threads-1) until none is left
  // to claim.
  void help(std::size_t t) {
    Scratch &scratch = scratch_[t];
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopped_ || claimed_ == count_ || hasRoom(); });
      if (stopped_ || claimed_ == count_)
        return;
      deflateNext(lock, scratch);
    }
  }

  // Writes every chunk in order, deflating some itself while it waits.
  void writeAll(const std::function<void(std::size_t, const unsigned char *, std::size_t)> &write) {
    Scratch &scratch = scratch_[0];
    std::unique_lock<std::mutex> lock(mutex_);
    while (written_ < count_) {
      const std::size_t slot = written_ % slots_;
      if (ready_[slot]) {
        lock.unlock(); // the slot is the writer's until written_ moves on
        checkDeflated(statuses_[slot]);
        write(written_, packed_.data() + slot * packedBytes_, sizes_[slot]);
        lock.lock();
        ready_[slot] = false;
        ++written_;
        changed_.notify_all();
      } else if (claimed_ < count_ && hasRoom()) {
        deflateNext(lock, scratch);
      } else {
        changed_.wait(lock);
      }
    }
  }

  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

private:
  // A thread's own buffers, all taken before the threads start: a helper
  // thread has no way to report a failed allocation.
  struct Scratch {
    explicit Scratch(std::size_t floats) : chunk(floats), shuffled(floats * sizeof(float)) {}
    std::vector<float> chunk;
    std::vector<unsigned char> shuffled;
  };

  bool hasRoom() const { return claimed_ < written_ + slots_; }

  // Claims the next chunk and deflates it into its slot outside the lock.
  void deflateNext(std::unique_lock<std::mutex> &lock, Scratch &scratch) {
    const std::size_t index = claimed_++;
    const std::size_t slot = index % slots_;
    lock.unlock();
    fill_(index, scratch.chunk.data());
    shuffle(scratch.chunk.data(), chunkFloats_, scratch.shuffled.data());
    uLongf size = packedBytes_;
    const int status =
        deflater_.compress(packed_.data() + slot * packedBytes_, &size, scratch.shuffled.data(),
                           scratch.shuffled.size(), deflater_.level);
    lock.lock();
    sizes_[slot] = size;
    statuses_[slot] = status;
    ready_[slot] = true;
    changed_.notify_all();
  }

  const std::size_t count_;
  const std::size_t chunkFloats_;
  const Deflater &deflater_;
  const std::function<void(std::size_t, float *)> &fill_;
  const std::size_t packedBytes_;
  const std::size_t slots_;
  std::vector<unsigned char> packed_;
  std::vector<uLongf> sizes_;
  std::vector<int> statuses_;
  std::vector<bool> ready_;
  std::vector<Scratch> scratch_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t claimed_ = 0;
  std::size_t written_ = 0;
  bool stopped_ = false;
};

} // namespace

void deflateChunks(
    std::size_t count, std::size_t chunkFloats, const Deflater &deflater, int threads,
    const std::function<void(std::size_t, float *)> &fill,
    const std::function<void(std::size_t, const unsigned char *, std::size_t)> &write) {
  const std::size_t team = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)),
                                                   1, std::max<std::size_t>(count, 1));
  ChunkRing ring(count, chunkFloats, deflater, team, fill);
  std::vector<std::thread> helpers;
  // Stops and joins the helpers however writeAll ends.
  struct Joiner {
    ChunkRing &ring;
    std::vector<std::thread> &helpers;
    ~Joiner() {
      ring.stop();
      for (std::thread &helper : helpers)
        helper.join();
    }
  } joiner{ring, helpers};
  try {
    for (std::size_t t = 1; t < team; ++t)
      helpers.emplace_back([&ring, t] { ring.help(t); });
  } catch (const std::system_error &) {
    // Fewer threads than asked for: the chunks are the same, only later.
  }
  ring.writeAll(write);
}

} // namespace galevox
