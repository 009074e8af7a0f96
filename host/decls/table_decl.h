#pragma once
// twTable: `table NAME { [snap] [clamp] { v0, v1, ... } }`, a list of values
// looked up by a position counted in entries.
#include <vector>

#include "api/host_decls.h"

class twConsole;

// The declaration's form, for the reference of the file formats (Markdown).
extern const char* const tableDeclFormat;

class twTable : public veTable {
public:
    explicit twTable(twConsole& console) : console(console) {}

    const char* DefaultDefinition() const override { return "{\n\t{ 0 }\n}\n"; }
    bool Parse(const char* text, int length) override;
    void FreeData() override;

    int GetNumValues() const override { return int(values.size()); }
    float Lookup(float position) const override;

private:
    twConsole& console;
    bool snap = false;
    bool clamp = false;
    std::vector<float> values;
};
