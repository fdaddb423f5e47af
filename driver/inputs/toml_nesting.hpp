// How deep a TOML text nests, found before it is parsed: the parser recurses
// once per level of tables ([a.b.c], dotted keys a.b.c = 1) and of inline
// arrays and tables, so a text nested thousands deep exhausts the stack
// before the parser could refuse it. This scan is one pass over the
// characters, with no recursion and no allocation beyond the levels allowed.
#ifndef GALEVOX_DRIVER_INPUTS_TOML_NESTING_HPP
#define GALEVOX_DRIVER_INPUTS_TOML_NESTING_HPP

#include <optional>
#include <string_view>

namespace galevox {

// The line (from 1) of the first table or array nested more than `deepest`
// levels below the top, or none. A table's level is that of the table it is
// in plus one: [a.b] is at 2, [[a.b]] at 3 (the array, then its table), a.b
// = [1] puts the array at 2 in the top table, and so on inside inline values.
// Malformed text is scanned as far as it can be; the parser refuses it.
std::optional<int> lineNestedDeeperThan(std::string_view text, int deepest);

} // namespace galevox

#endif
