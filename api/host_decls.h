#pragma once
// Declarations: typed, named text blocks read from declaration files.
//
// A declaration file holds any number of declarations, each `[type] name { body }`;
// the type word may be left out where the folder's type applies. Comments (// and
// /* */), quoted strings and <% ... %> blocks may hold braces. The host keeps, per
// declaration, its name, file, line and text (from the name to the closing brace)
// and has the type's object parse that text on the first lookup. A declaration
// that fails to parse is reported with its file and line and then behaves as the
// type's default.

// A declaration. The host keeps a record of every declaration (a veDecl of its
// own) and hands each declaration object that record as `base`: every operation
// that a type's class does not override forwards to it.
class veDecl {
public:
    virtual ~veDecl() = default;

    // Name, type index and index within the type.
    virtual const char* GetName() const { return base->GetName(); }
    virtual int GetType() const { return base->GetType(); }
    virtual int GetIndex() const { return base->GetIndex(); }
    // Where the text came from: a relative file name ("" for a made default) and
    // the line of the declaration's name.
    virtual const char* GetFileName() const { return base->GetFileName(); }
    virtual int GetLineNum() const { return base->GetLineNum(); }
    // The text from the name to the closing brace, zero-terminated.
    virtual const char* GetText() const { return base->GetText(); }
    virtual int GetTextLength() const { return base->GetTextLength(); }
    // True when the declaration was made for a missing name or its text failed to
    // parse: it then holds what the default definition parses to.
    virtual bool IsDefault() const { return base->IsDefault(); }

    // Called by the host. The body of a default declaration, "{ ... }".
    virtual const char* DefaultDefinition() const { return base->DefaultDefinition(); }
    // Called by the host with the declaration's text (or a default text, starting
    // with the name) after FreeData; false when the text is wrong. The parser may
    // report errors through HostConsole::Error: the host catches them.
    [[nodiscard]] virtual bool Parse(const char* text, int length) { return base->Parse(text, length); }
    // Called by the host before every parse and before the object is freed:
    // drops what the last parse made.
    virtual void FreeData() { base->FreeData(); }

    // The host's record of this declaration; set by the host before the first parse.
    veDecl* base = nullptr;
};

// Type flag: a lookup may make a missing declaration from the default definition.
enum { DECL_TYPE_MAKES_DEFAULTS = 0x8 };

// A declaration type as the host sees it: it names the type, makes and frees its
// declaration objects and hears about changes.
class veDeclType {
public:
    virtual ~veDeclType() = default;
    virtual const char* GetName() const = 0;
    // The answers the host asks of the type's flag word (DECL_TYPE_ bits).
    virtual bool MakesDefaults() const = 0;
    // A new, empty declaration object, and the matching delete.
    virtual veDecl* AllocDecl() = 0;
    virtual void FreeDecl(veDecl* decl) = 0;
    // The index the host assigned at registration; -1 when unregistered.
    virtual void SetTypeIndex(int index) = 0;
    // A declaration was parsed again after Reload found its text changed.
    virtual void DeclChanged(veDecl* decl) = 0;
};

class HostDeclManager {
public:
    virtual ~HostDeclManager() = default;
    // Registers a type (not owned; it must outlive its registration) and returns its
    // index; a type name already registered gives -1 with a warning.
    virtual int RegisterDeclType(veDeclType* type) = 0;
    // Reads every file with the extension (".blend") under the folder
    // ("tilewright/blends") in every search path, declarations without a type word
    // being of `defaultType`. A folder and extension already registered is ignored.
    virtual void RegisterDeclFolder(const char* folder, const char* extension, int defaultType) = 0;
    // The index of a registered type, or -1.
    virtual int GetDeclTypeFromName(const char* typeName) = 0;
    // Reads the registered folders again: new files are added, and declarations whose
    // text changed (or, with force, every parsed declaration) are parsed again and
    // reported to their type. verbose prints each file read again.
    virtual void Reload(bool force, bool verbose) = 0;
    // The declaration of a type by name (letter case ignored), parsed. A missing name
    // gives null, or with makeDefault (for a type that makes defaults) a new declaration
    // of that name made from the type's default definition.
    virtual veDecl* FindDecl(int type, const char* name, bool makeDefault) = 0;
    // Declaration `index` (0 to GetNumDecls - 1) of a type, parsed; null out of range.
    virtual veDecl* DeclByIndex(int type, int index) = 0;
    virtual int GetNumDecls(int type) = 0;
    // The name of declaration `index` of a type as a file defines it, without parsing
    // it: null out of range and for a declaration made for a missing name. For telling
    // a user which names exist.
    virtual const char* DeclNameByIndex(int type, int index) = 0;
    // Forgets a folder registration: its files are no longer read by Reload.
    virtual void UnregisterDeclFolder(const char* folder, const char* extension) = 0;
    // Frees every declaration of the type (through the type) and frees its index.
    virtual void UnregisterDeclType(veDeclType* type) = 0;
};

// The host's own declaration types. Their declarations are of the classes below.
#define DECL_RENDER_PROGRAM "renderProgram"  // renderprogs/*.rprog
#define DECL_RENDER_BINDING "renderBinding"  // renderprogs/*.rbind
#define DECL_TABLE "table"                   // tables/*.table
#define DECL_MATERIAL "material"             // materials/*.mtr

// `renderProgram NAME { vertex <% !!ARBvp1.0 ... %> fragment <% !!ARBfp1.0 ... %> }`
class veRenderProgram : public veDecl {
public:
    // False for a default declaration: there is nothing to bind.
    virtual bool HasProgramObject() const = 0;
    // Binds the vertex and the fragment program (the caller enables both targets).
    virtual void BindProgram() = 0;
    // Loads every render binding's current value into its environment parameter.
    virtual void BindParameters() = 0;
};

// `renderBinding NAME { fragmentEnv N }` or `{ vertexEnv N }`: a named value that
// program activation loads into that environment parameter. The default has none.
class veRenderBinding : public veDecl {
public:
    virtual void SetValue(const float value[4]) = 0;
    virtual const float* GetValue() const = 0;
};

// `table NAME { [snap] [clamp] { v0, v1, ... } }`
class veTable : public veDecl {
public:
    virtual int GetNumValues() const = 0;
    // The value at a position counted in entries (1.5 lies halfway between the second
    // and the third): wrapped around the table, or clamped to its ends; interpolated
    // linearly between neighbours, or with snap the entry the position falls in. An
    // empty table gives 0.
    virtual float Lookup(float position) const = 0;
};

// `material NAME { { broadmap NAME } ... }`: stages in braces; each may name a Broadmap.
class veMaterial : public veDecl {
public:
    virtual int GetNumStages() const = 0;
    // The Broadmap the stage names, or "" when it names none.
    virtual const char* GetStageBroadmap(int stage) const = 0;
};
