#pragma once
// arSurfaceTreeSystem: starts and stops what the surface tree needs beyond
// one document — the declaration types and their folders, the image source
// types, the image manager and the conversion commands. The compile command
// starts it before every compile and shuts it down after; what one compile
// shares between its draws travels in its arCompileContext instead.
class arSurfaceTreeSystem {
public:
    // Registers the declaration types with their folders, the image source
    // types and the conversion commands, and resets the image manager;
    // withRenderer also fixes the largest image size (arImageOptions).
    static void Startup(bool withRenderer);
    // Gives back what Startup took, in the reverse order of its parts.
    static void Shutdown();
    // Whether the data folders define the built-in blends and every GPU
    // program the module uses: without them every node would paint with an
    // empty default, so a compile must not start. Warns about each one
    // missing ("the built-in blend 'addNormals' is not defined or does not
    // parse (tilewright/blends)"). Call after Startup.
    [[nodiscard]] static bool HasBuiltInDeclarations();
};
