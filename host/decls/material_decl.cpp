/*
 * Reads a material's text into one broadmap name per stage. Parse tracks brace depth over the
 * reader's tokens and adds to the list, so FreeData has to empty it before another parse.
 */
#include "host/decls/material_decl.h"

#include "host/decls/native_decl_reader.h"

const char* const materialDeclFormat = R"(Files `materials/*.mtr`, type word `material`. This tool reads of a
material only the Broadmap its stages name: the terrain model's meshes look up
their material, and a stage's `broadmap` line names the map whose blocks the
model shows.

```
material NAME {
    {
        broadmap maps/NAME
    }
}
```

Each braced block in the body is a stage; other keywords are skipped, so
materials written for other purposes still read.)";

bool twMaterial::Parse(const char* text, int length) {
    twNativeDeclReader reader(console, *this, DECL_MATERIAL, text, length);
    if (!reader.Open()) return false;
    int depth = 1;  // 1 in the body, 2 in a stage, more in whatever a stage nests
    while (depth > 0) {
        twDeclToken token = reader.Next();
        if (token.kind == twDeclTokenKind::End) return reader.Fail(token, "'}' missing");
        // Only a brace that raises the depth to 2 starts a stage; coming back to 2 from a nested
        // block does not. The back() below therefore has an entry whenever the depth is 2.
        if (token.kind == twDeclTokenKind::OpenBrace && ++depth == 2) stageBroadmaps.emplace_back();
        if (token.kind == twDeclTokenKind::CloseBrace) --depth;
        if (depth == 2 && IsKeyword(token, "broadmap")) {
            twDeclToken name = reader.Next();
            if (name.kind != twDeclTokenKind::Word && name.kind != twDeclTokenKind::String)
                return reader.Fail(name, "'broadmap' without a name");
            stageBroadmaps.back() = name.text;
        }
    }
    // An unclosed string still yields a token, so such problems surface only here and fail the
    // parse.
    return reader.CheckTokens();
}

const char* twMaterial::GetStageBroadmap(int stage) const {
    return stage >= 0 && stage < int(stageBroadmaps.size()) ? stageBroadmaps[size_t(stage)].c_str() : "";
}
