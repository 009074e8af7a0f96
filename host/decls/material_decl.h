#pragma once
// twMaterial: `material NAME { { broadmap NAME } ... }`. Each braced block in the
// body is a stage; a stage may name a Broadmap. Other keywords are skipped, so
// materials written for other purposes still read.
#include <string>
#include <vector>

#include "api/host_decls.h"

class twConsole;

// The declaration's form, for the reference of the file formats (Markdown).
extern const char* const materialDeclFormat;

class twMaterial : public veMaterial {
public:
    explicit twMaterial(twConsole& console) : console(console) {}

    const char* DefaultDefinition() const override { return "{\n}\n"; }
    bool Parse(const char* text, int length) override;
    void FreeData() override { stageBroadmaps.clear(); }

    int GetNumStages() const override { return int(stageBroadmaps.size()); }
    const char* GetStageBroadmap(int stage) const override;

private:
    twConsole& console;
    std::vector<std::string> stageBroadmaps;  // "" for a stage that names none
};
