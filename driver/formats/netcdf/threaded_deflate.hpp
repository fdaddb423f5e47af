// Deflates chunks of floats exactly as HDF5's shuffle and deflate filters do,
// on several threads, and hands them to one writer in order: the compression,
// which dominates a deflated file's write, runs on every thread while the file
// itself is written on the calling thread alone.
#ifndef GALEVOX_DRIVER_FORMATS_NETCDF_THREADED_DEFLATE_HPP
#define GALEVOX_DRIVER_FORMATS_NETCDF_THREADED_DEFLATE_HPP

#include <zlib.h>

#include <cstddef>
#include <functional>

namespace galevox {

// zlib's functions, passed in because zlib is loaded at run time with netCDF.
struct Deflater {
  decltype(&compress2) compress;
  decltype(&compressBound) bound;
  int level;
};

// For every index from 0 to count-1: fill(index, chunk) puts the chunk's
// chunkFloats floats into `chunk`, on any thread, several at once, and must not
// throw; its bytes are shuffled by significance (HDF5's shuffle filter) and
// deflated at deflater.level (HDF5's deflate filter is compress2); then
// write(index, bytes, size) runs on the calling thread, in index order.
// Exceptions from write end the work and reach the caller.
void deflateChunks(
    std::size_t count, std::size_t chunkFloats, const Deflater &deflater, int threads,
    const std::function<void(std::size_t, float *)> &fill,
    const std::function<void(std::size_t, const unsigned char *, std::size_t)> &write);

} // namespace galevox

#endif
