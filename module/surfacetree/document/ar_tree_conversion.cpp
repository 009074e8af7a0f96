#include "surfacetree/document/ar_tree_conversion.h"

#include <algorithm>
#include <cstring>

#include "lib/float_string_format.h"
#include "lib/ve_lexer.h"
#include "lib/ve_vector.h"
#include "surfacetree/document/ar_root_node.h"

namespace arSurfaceTree {

namespace {

struct Renaming {
    const char* from;
    const char* to;
};

// In this order. The first five are the image block names, shared with road templates.
const Renaming renamings[] = {
    {"texture {", "arTextureTGA_Properties {"},
    {"rocky {", "arImage_Generator_Rocky_Properties {"},
    {"noise {", "arImage_Generator_RawNoise_Properties {"},
    {"marble {", "arImage_Generator_Marble_Properties {"},
    {"geometryBased {", "arGeometryBased_Properties {"},
    {"imageRenderer {", "arImageRenderer {"},
    {"windingProjector {", "arWindingProjector {"},
    {"road {", "arRoad {"},
    {"surfaceTypeTreshold", "surfaceTypeThreshold"},
};
const int numImageRenamings = 5;

const char oldRoadMarker[] = "connectables {";

void Rename(veStr& text, const Renaming* first, int count) {
    for (int i = 0; i < count; ++i) text.Replace(first[i].from, first[i].to);
}

// Replaces the bytes from start up to end with replacement.
void Splice(veStr& text, int start, int end, const veStr& replacement) {
    text = text.Left(start) + replacement + text.Mid(end, text.Length() - end);
}

void ReplaceFirst(veStr& text, const char* from, const char* to) {
    int found = text.Find(from);
    if (found >= 0) Splice(text, found, found + int(strlen(from)), to);
}

// Scaled to unit length, unless too short to scale.
veVec3 Normalized(const veVec3& v) {
    float length = v.Length();
    return length < 1.1920929e-7f ? v : v * (1.0f / length);
}

bool IsClosingBrace(const veToken& token) { return token.type == TT_PUNCTUATION && token == "}"; }

// Reads only while the lexer has not erred, so that a broken control point
// takes no more of the text than its own.
bool ReadInteger(veLexer& lexer) {
    lexer.ParseInt();
    return !lexer.HadError();
}
bool ReadFloat(veLexer& lexer, float& value) {
    value = lexer.ParseFloat();
    return !lexer.HadError();
}
bool ReadVector(veLexer& lexer, veVec3& value) { return lexer.Parse1DMatrix(3, &value.x); }

// The old control point after its keyword: an index, position P, a vector B,
// width, a vector A, in and out lengths and two more integers. The frame is
// rebuilt from A (forward) and B. Empty when the point cannot be read.
veStr ConvertControlPoint(veLexer& lexer) {
    veVec3 position, b, a;
    float width, inLength, outLength;
    if (!(ReadInteger(lexer) && ReadVector(lexer, position) && ReadVector(lexer, b) && ReadFloat(lexer, width) &&
          ReadVector(lexer, a) && ReadFloat(lexer, inLength) && ReadFloat(lexer, outLength) && ReadInteger(lexer) &&
          ReadInteger(lexer)))
        return veStr();
    veVec3 c = b.Cross(a);
    veVec3 forward = Normalized(a);
    veVec3 up = Normalized(forward.Cross(c));
    veVec3 side = Normalized(up.Cross(forward));
    return FloatStringFormat("arControlPoint ( %f %f %f ) ( ( %f %f %f ) ( %f %f %f ) ( %f %f %f ) ) %f %f %f\n",
                             position.x, position.y, position.z, forward.x, forward.y, forward.z, side.x, side.y,
                             side.z, up.x, up.y, up.z, width, inLength, outLength);
}

// Reads "{" then tokens up to the matching "}", giving each to read; stops at
// the first lexer error.
template <typename Reader>
void ReadBracedList(veLexer& lexer, Reader read) {
    if (!lexer.ExpectTokenString("{")) return;
    veToken token;
    while (!lexer.HadError() && lexer.ReadToken(token) && !IsClosingBrace(token)) read(token);
}

struct ConvertedRoad {
    veStr templateLines;
    veStr controlPointLines;
};

void ReadOldRoad(veLexer& lexer, ConvertedRoad& road) {
    ReadBracedList(lexer, [&](const veToken& keyword) {
        veToken name;
        if (keyword.Icmp("template") == 0 && lexer.ReadToken(name)) {
            road.templateLines += veStr::Formatted("template \"%s\"\n", name.c_str());
        } else if (keyword.Icmp("controlPoints") == 0) {
            ReadBracedList(lexer, [&](const veToken& entry) {
                if (entry.Icmp("arControlPoint") == 0) road.controlPointLines += ConvertControlPoint(lexer);
            });
        }
    });
}

// The lexer stands at "connectables".
veStr ConvertOldRoadBlock(veLexer& lexer) {
    ConvertedRoad road;
    veToken keyword;
    lexer.ReadToken(keyword);
    ReadBracedList(lexer, [&](const veToken& entry) {
        if (entry.Icmp("arConnectable_Road") == 0) ReadOldRoad(lexer, road);
    });
    return road.templateLines + "controlPoints {\n" + road.controlPointLines + "}\n";
}

}  // namespace

void RewriteOldRoadBlocks(veStr& text) {
    const int markerLength = int(strlen(oldRoadMarker));
    for (int found = text.Find(oldRoadMarker); found >= 0; found = text.Find(oldRoadMarker, true, found)) {
        veLexer lexer(arRootNode::treeLexerFlags);
        if (!lexer.LoadMemory(text.c_str() + found, text.Length() - found, "roadConversion")) break;
        veStr converted = ConvertOldRoadBlock(lexer);
        Splice(text, found, found + std::max(lexer.GetFileOffset(), markerLength), converted);
    }
}

veStr ConvertSurfaceTreeText(const veStr& text) {
    veStr converted(text);
    veStr versionLine = veStr::Formatted("version %i", arRootNode::treeVersion);
    if (converted.Find(versionLine) < 0) {
        int lineEnd = converted.Find('\n');
        if (lineEnd >= 0) Splice(converted, 0, lineEnd + 1, versionLine);
        converted.Replace("node {", "arNode \"\" {");
        ReplaceFirst(converted, "arNode", "arRootNode");
        Rename(converted, renamings, int(sizeof(renamings) / sizeof(renamings[0])));
    }
    RewriteOldRoadBlocks(converted);
    return converted;
}

veStr ConvertRoadTemplateText(const veStr& text) {
    veStr converted(text);
    Rename(converted, renamings, numImageRenamings);
    return converted;
}

}  // namespace arSurfaceTree
