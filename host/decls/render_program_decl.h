#pragma once
// The host's GPU program declarations:
//   renderProgram NAME { vertex <% !!ARBvp1.0 ... %> fragment <% !!ARBfp1.0 ... %> }
//   renderBinding NAME { fragmentEnv N }   (or vertexEnv N)
// A program compiles both texts with glProgramStringARB when it is parsed; GL's
// error position is reported as a line of the declaration's file. An empty body
// (the default) has no program object. A binding is a four-component value that
// program activation loads into its environment parameter; the default has none.
#include <functional>

#include "api/host_decls.h"

class twConsole;
class twNativeDeclReader;
struct twDeclToken;

// The declaration's form, for the reference of the file formats (Markdown).
extern const char* const renderProgramDeclFormat;
extern const char* const renderBindingDeclFormat;

class twRenderProgram : public veRenderProgram {
public:
    // ensureGL makes a GL context current, false when there is none.
    twRenderProgram(twConsole& console, HostDeclManager& decls, std::function<bool()> ensureGL)
        : console(console), decls(decls), ensureGL(std::move(ensureGL)) {}
    ~twRenderProgram() override { FreeData(); }

    const char* DefaultDefinition() const override { return "{\n}\n"; }
    bool Parse(const char* text, int length) override;
    void FreeData() override;

    bool HasProgramObject() const override { return vertexProgram != 0; }
    void BindProgram() override;
    void BindParameters() override;

private:
    [[nodiscard]] bool Compile(twNativeDeclReader& reader, unsigned target, const twDeclToken& block,
                               unsigned& program);

    twConsole& console;
    HostDeclManager& decls;
    std::function<bool()> ensureGL;
    unsigned vertexProgram = 0;
    unsigned fragmentProgram = 0;
};

class twRenderBinding : public veRenderBinding {
public:
    explicit twRenderBinding(twConsole& console) : console(console) {}

    const char* DefaultDefinition() const override { return "{\n}\n"; }
    bool Parse(const char* text, int length) override;
    void FreeData() override { target = 0; }

    void SetValue(const float newValue[4]) override;
    const float* GetValue() const override { return value; }

    // Loads the value into its environment parameter, if it names one.
    void Load() const;
    // Loads every render binding of the declaration manager.
    static void LoadAll(HostDeclManager& decls);

private:
    twConsole& console;
    unsigned target = 0;  // GL_VERTEX_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_ARB; 0 for none
    int index = 0;
    float value[4] = {0, 0, 0, 0};
};
