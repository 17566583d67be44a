#pragma once
// Point grids as the host hands them over: rows along Y, points along X, every row on
// row 0's X positions.

#include <functional>

#include "plugins/PluginTypes.h"

namespace topmira_test {

// rows × cols points at x = x0 + j·dx, y = y0 + i·dy, z = f(x, y).
inline T3DXYField MakeGrid(int rows, int cols, const std::function<float(float, float)>& f,
                           float dx = 1, float dy = 1, float x0 = 0, float y0 = 0) {
    T3DXYField g(rows);
    for (int i = 0; i < rows; ++i) {
        g[i].SetLength(cols);
        for (int j = 0; j < cols; ++j) {
            const float x = x0 + j * dx, y = y0 + i * dy;
            g[i][j] = {x, y, f(x, y)};
        }
    }
    return g;
}

}  // namespace topmira_test
