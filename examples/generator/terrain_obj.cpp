/*
 * Builds the OBJ and MTL text in memory and returns it as strings; saving it is left to the
 * caller. Positions, texture coordinates and normals are written in three passes over the grid in
 * the same row order, so a grid point has the same number in all three lists. The faces depend on
 * this, as each corner repeats one index three times.
 */
#include "terrain_obj.h"

#include <cstdio>

namespace {

// A format may use fewer than three values: the vt lines pass 0 for c, and snprintf ignores
// surplus arguments.
void AppendLine(std::string& text, const char* format, double a, double b, double c) {
    char line[96];
    int length = std::snprintf(line, sizeof(line), format, a, b, c);
    text.append(line, size_t(length));
}

void AppendCorner(std::string& text, int index) {
    std::string number = std::to_string(index);
    text += ' ' + number + '/' + number + '/' + number;
}

}  // namespace

std::string TerrainObjText(const twHeightfield& terrain, const std::string& library, const std::string& material) {
    int side = terrain.VerticesPerSide(), quads = terrain.QuadsPerSide();
    std::string text;
    text.reserve(size_t(side) * size_t(side) * 96 + size_t(quads) * size_t(quads) * 64);
    text += "# The demo map's terrain, made by make_demo_assets. " + std::to_string(2 * quads * quads) +
            " triangles over " + std::to_string(int(terrain.Size())) + " x " + std::to_string(int(terrain.Size())) +
            " units; s = x / size, v = y / size.\n";
    text += "mtllib " + library + "\no terrain\n";
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            AppendLine(text, "v %.2f %.2f %.3f\n", i * terrain.Spacing(), j * terrain.Spacing(), terrain.Height(i, j));
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) AppendLine(text, "vt %.8g %.8g\n", double(i) / quads, double(j) / quads, 0);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            twVector3 normal = terrain.Normal(i, j);
            AppendLine(text, "vn %.5f %.5f %.5f\n", normal.x, normal.y, normal.z);
        }
    text += "usemtl " + material + "\n";
    // Counter-clockwise seen from above; the diagonals alternate so that no
    // direction of slope is favoured.
    for (int j = 0; j < quads; ++j)
        for (int i = 0; i < quads; ++i) {
            // The corners run a, b, c, d around the quad, with c diagonally opposite a. With side
            // 3, quad i = 1, j = 0 has a = 2, b = 3, c = 6, d = 5.
            int a = j * side + i + 1, b = a + 1, c = a + side + 1, d = a + side;  // OBJ counts from 1
            bool otherDiagonal = (i + j) % 2 == 1;
            // Even quads split along a-c into abc and acd, odd ones along b-d into abd and bcd;
            // both keep the same winding.
            int triangles[2][3] = {{a, b, otherDiagonal ? d : c}, {otherDiagonal ? b : a, c, d}};
            for (const auto& triangle : triangles) {
                text += 'f';
                for (int corner : triangle) AppendCorner(text, corner);
                text += '\n';
            }
        }
    return text;
}

std::string TerrainMtlText(const std::string& material) {
    return "# The demo terrain's material; the Broadmap it shows is named in materials/demo.mtr.\nnewmtl " + material +
           "\nKd 0.5 0.55 0.4\n";
}
