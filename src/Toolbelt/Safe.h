#pragma once
// Element access that yields nothing for an index out of range instead of trapping.
#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>

namespace Toolbelt {

template <typename Collection, typename Index>
requires std::is_integral_v<Index>
auto safe(const Collection &collection, Index index)
    -> std::optional<std::decay_t<decltype(*std::begin(collection))>> {
    if constexpr (std::is_signed_v<Index>) {
        if (index < 0)
            return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(std::size(collection));
    if (static_cast<std::size_t>(index) >= size)
        return std::nullopt;
    return *std::next(std::begin(collection), static_cast<std::ptrdiff_t>(index));
}

} // namespace Toolbelt
