#pragma once
// Terrain models for tests, written as OBJ text: a grid of vertices on chosen
// x and y lines with heights from a function, two triangles per cell, and
// texture coordinates mapped from above over a square of the given size (the
// host loads t as 1 - v, so t grows southwards). The material is
// "test_terrain" from the library "terrain.mtl" (write TerrainMtl() beside it).
#include <functional>
#include <string>
#include <vector>

inline std::string TerrainObj(const std::vector<float>& xs, const std::vector<float>& ys,
                              const std::function<float(float x, float y)>& height, float size) {
    std::string obj = "mtllib terrain.mtl\no terrain\n", uvs;
    for (float y : ys)
        for (float x : xs) {
            obj += "v " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(height(x, y)) + "\n";
            uvs += "vt " + std::to_string(x / size) + " " + std::to_string(y / size) + "\n";
        }
    obj += uvs + "usemtl test_terrain\n";
    int columns = int(xs.size());
    for (int j = 0; j + 1 < int(ys.size()); ++j)
        for (int i = 0; i + 1 < columns; ++i) {
            int a = j * columns + i + 1, b = a + 1, c = a + columns + 1, d = a + columns;
            auto corner = [](int n) { return std::to_string(n) + "/" + std::to_string(n); };
            obj += "f " + corner(a) + " " + corner(b) + " " + corner(c) + "\n";
            obj += "f " + corner(a) + " " + corner(c) + " " + corner(d) + "\n";
        }
    return obj;
}

inline std::string TerrainMtl() { return "newmtl test_terrain\n"; }
