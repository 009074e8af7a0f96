// The real module loaded by the real host, and its GL table filled from Mesa.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "gl/ar_gl_table.h"
#include "support/test_host.h"

namespace {

// Checks the tool module and the GL function table against a running host. The module is loaded
// through twHost, then examined from two sides: the command and variables it registered with the
// host, and the tool object behind its exported GetToolAPI function. The GL test makes a context
// first, then fills the shared table gl in two steps, core functions and then extensions, and ends
// by setting a clear colour and reading it back through the table.
TEST(ModuleLoading, ToolAnswersAndVariablesRegisterInOrder) {
    twTestHost testHost;
    twHost& host = testHost.Host();
    ASSERT_TRUE(host.LoadModule());
    EXPECT_TRUE(host.commands.HasCommand("tilewright"));

    struct Variable {
        const char* name;
        const char* value;
        int flags;
    } expected[] = {{"st_imageCacheSize", "512", 0x1012},
                    {"st_imageCacheVidMemSize", "256", 0x1012},
                    {"st_maxImageSize", "2048", 0x1012},
                    {"r_logFile", "0", 0x1012}};
    for (const Variable& variable : expected) {
        const twCVarSystem::Variable* registered = host.cvars.Find(variable.name);
        // Stops before value and flags are read through a null pointer when the variable was not
        // registered.
        ASSERT_NE(nullptr, registered) << variable.name;
        EXPECT_EQ(variable.value, registered->value);
        EXPECT_EQ(variable.flags, registered->flags);
    }
    EXPECT_EQ("number of frames to emit GL logs", host.cvars.Find("r_logFile")->description);
}

TEST(ModuleLoading, ToolObjectSlots) {
    twTestHost testHost;
    ASSERT_TRUE(testHost.Host().LoadModule());
    // Reach the tool the way the host does: through the export table.
    HostImportTable imports = testHost.Host().imports;
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process,
    // which is why LoadModule comes first. The dlclose below gives back just this extra reference,
    // so exports stays usable while the host keeps the module loaded.
    void* module = dlopen(BinaryPath("libtilewright.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, module);
    auto getToolAPI = reinterpret_cast<GetToolAPI_t>(dlsym(module, "GetToolAPI"));
    ToolExportTable* exports = getToolAPI(&imports);
    dlclose(module);
    ASSERT_EQ(9, exports->version);
    arGameTool* tool = exports->tool;
    EXPECT_EQ(1, tool->GetNumCommands());
    const toolCommand_t* command = tool->GetCommand(0);
    EXPECT_STREQ("tilewright", command->name);
    EXPECT_STREQ("", command->reserved);
    EXPECT_STREQ("launches the Tilewright compiler", command->description);
    EXPECT_STREQ(".world", command->fileExtension);
    EXPECT_TRUE(tool->IsReady());
    EXPECT_TRUE(tool->CanRunInBackground() && tool->CanRunWithoutEditor() && tool->WantsConsole());
    EXPECT_EQ(4, tool->GetOutputKind());
    EXPECT_STREQ("arTilewrightCompiler-{E9B73A9A-A503-4f95-AB40-7402D1FD84D8}", tool->GetIdentity());
    EXPECT_FALSE(tool->PreTranslateMessage(nullptr));
}

TEST(GLTable, CoreFromTheLibraryExtensionsFromTheHost) {
    twTestHost testHost;
    // The context has to come first: the clear colour set and read at the end is state of the
    // current context.
    ASSERT_TRUE(testHost.Host().EnsureGLContext());
    arGL::BindCoreFunctions();
    EXPECT_EQ(&::glClear, gl.glClear);
    EXPECT_EQ(&::glViewport, gl.glViewport);
    // Binding the core functions must leave this extension slot null; LoadExtensions is the step
    // that fills it.
    EXPECT_EQ(nullptr, gl.glActiveTextureARB);

    arGL::LoadExtensions();
    int found = 0;
    for (int i = 0; i < arGL::numExtensionFunctions; ++i) {
        bool registerCombiner = strstr(arGL::ExtensionName(i), "Combiner") != nullptr;
        // llvmpipe has no register combiners: those entry points must stay null.
        if (registerCombiner)
            EXPECT_EQ(nullptr, arGL::ExtensionAddress(i)) << arGL::ExtensionName(i);
        else
            EXPECT_NE(nullptr, arGL::ExtensionAddress(i)) << arGL::ExtensionName(i);
        found += arGL::ExtensionAddress(i) != nullptr;
    }
    EXPECT_EQ(74, found);
    EXPECT_NE(nullptr, gl.glBindFramebufferEXT);
    EXPECT_NE(nullptr, gl.glProgramStringARB);

    // The table really drives the context.
    gl.glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    // GL_COLOR_CLEAR_VALUE writes four floats, so the array must hold four; index 1 is green.
    GLfloat colour[4];
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_FLOAT_EQ(0.5f, colour[1]);
}

}  // namespace
