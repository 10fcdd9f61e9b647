#pragma once

#include <cmath>

namespace zelto {

// Sizes made in code follow the screen's scale; halves go to the even neighbour.
inline int roundHalfEven(double fValue)
{
    return static_cast<int>(std::nearbyint(fValue));
}

inline int scaled(int nBase, double fScale)
{
    return roundHalfEven(nBase * fScale);
}

} // namespace zelto
