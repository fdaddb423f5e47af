// Seed lists for batch runs, such as "1-100,205".
#ifndef GALEVOX_CLI_SUPPORT_SEED_LIST_HPP
#define GALEVOX_CLI_SUPPORT_SEED_LIST_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace galevox::cli {

// Comma-separated seeds and inclusive ranges a-b of non-negative 32-bit
// integers, in the order given, each at most once. Throws
// std::invalid_argument naming the piece or seed that is wrong.
std::vector<std::int32_t> parseSeedList(const std::string &list);

} // namespace galevox::cli

#endif
