// The 47-line report printed when the box buffer cannot be allocated.
#ifndef GALEVOX_MEMORY_REPORT_HPP
#define GALEVOX_MEMORY_REPORT_HPP

#include <cstdint>
#include <string>

namespace galevox {

std::string memoryReport(std::int32_t nx, std::int32_t ny, std::int32_t nz, std::int64_t memSize);

} // namespace galevox

#endif
