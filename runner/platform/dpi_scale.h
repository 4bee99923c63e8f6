#pragma once

namespace kova::host {

inline constexpr int kBaseDpi = 96;

/// A length in logical pixels (96 DPI units) on a monitor of `dpi`, truncated towards zero
/// as the window system expects for a creation rectangle.
constexpr int scaleToDpi(int logical, unsigned dpi)
{
    return static_cast<int>(static_cast<double>(logical) * dpi / kBaseDpi);
}

} // namespace kova::host
