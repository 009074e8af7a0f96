// The surface tree system's start-up and shutdown: declaration types, folders,
// commands and, with renderer resources, the largest image size, the scratch
// framebuffer and the built-in blends; again for a second start.
#include <string>
#include <vector>

#include "decl_test.h"
#include "gl/ar_gl_table.h"
#include "surfacetree/decls/ar_decl_blend.h"
#include "surfacetree/decls/ar_decl_stamp_material.h"
#include "surfacetree/decls/ar_gl_blend.h"
#include "surfacetree/decls/ar_road_template.h"
#include "surfacetree/document/ar_root_node.h"
#include "surfacetree/images/ar_image_options.h"
#include "surfacetree/renderers/ar_compile_context.h"
#include "tool/ar_surface_tree_system.h"
#include "tool/ar_tilewright.h"

using namespace arSurfaceTree;

namespace {

// Starts and stops the surface tree system against a test host and checks what it leaves
// registered there. One pair of helpers describes the started state and the stopped state, and the
// tests run them around Startup and Shutdown, some of them twice to catch leftovers. The fixture
// does not start the system itself; a test calls Startup or runs the tool, which does so. The
// derived fixture adds OpenGL, needed for the largest image size, the scratch framebuffer and the
// built-in blends.
class SurfaceTreeSystemTest : public twDeclTest {
protected:
    explicit SurfaceTreeSystemTest(unsigned starts = twHostOnly) : twDeclTest(starts) {}
    // Covers tests that an ASSERT ends early. After a test that has already shut down, this is a
    // second call, so Shutdown must accept being called on a stopped system. It runs before the
    // base fixture is destroyed, while the host still exists.
    ~SurfaceTreeSystemTest() override { arSurfaceTreeSystem::Shutdown(); }

    // Gives -1 for a name that is not registered, which ExpectShutDown relies on.
    int TypeNumber(const char* name) { return Host().decls->GetDeclTypeFromName(name); }
    bool HasCommand(const char* name) { return Host().commands.HasCommand(name); }

    // Types, folders and commands are there, and the folders' files were read.
    void ExpectStarted() {
        EXPECT_GE(TypeNumber("roadTemplate"), 0);
        EXPECT_GE(TypeNumber("blend"), 0);
        EXPECT_GE(TypeNumber("stampMaterial"), 0);
        // The type object keeps its own copy of the index, and it must agree with the host's.
        EXPECT_EQ(declStampMaterialType.GetTypeIndex(), TypeNumber("stampMaterial"));
        EXPECT_NE(declRoadTemplateType.Find("decltest_twoStages", false), nullptr);
        EXPECT_NE(declRoadTemplateType.Find("_default", false), nullptr);  // from base/
        EXPECT_NE(declStampMaterialType.Find("_default", false), nullptr);
        EXPECT_NE(declBlendType.Find("decltest_add", false), nullptr);
        EXPECT_NE(declStampMaterialType.Find("decltest_rock", false), nullptr);
        EXPECT_TRUE(HasCommand("convertSFT"));
        EXPECT_TRUE(HasCommand("convertRTL"));
    }
    void ExpectShutDown() {
        EXPECT_EQ(TypeNumber("roadTemplate"), -1);
        EXPECT_EQ(TypeNumber("blend"), -1);
        EXPECT_EQ(TypeNumber("stampMaterial"), -1);
        EXPECT_EQ(declBlendType.GetTypeIndex(), -1);
        EXPECT_FALSE(HasCommand("convertSFT"));
        EXPECT_FALSE(HasCommand("convertRTL"));
        // The size must go back to unset, or a later start without renderer resources would see
        // the old one.
        EXPECT_EQ(imageOptions.largestImageSize, -1);
    }
};

TEST_F(SurfaceTreeSystemTest, WithoutRendererResourcesTheSizeStaysUnset) {
    arSurfaceTreeSystem::Startup(false);
    ExpectStarted();
    EXPECT_EQ(imageOptions.largestImageSize, -1);
    arSurfaceTreeSystem::Shutdown();
    ExpectShutDown();
}

TEST_F(SurfaceTreeSystemTest, ASecondStartRegistersEverythingAgain) {
    for (int run = 0; run < 2; ++run) {
        arSurfaceTreeSystem::Startup(false);
        ExpectStarted();
        arSurfaceTreeSystem::Shutdown();
        ExpectShutDown();
    }
    // Both runs share one host, so anything left registered by the first would meet the second.
    EXPECT_EQ(Host().console.WarningCount(), 0);
}

// RecordChange is a plain function with no object to write to, so the names go into this shared
// list. It must be cleared before use.
std::vector<std::string> changedDecls;
void RecordChange(veDecl* decl) { changedDecls.push_back(decl->GetName()); }

TEST_F(SurfaceTreeSystemTest, ListenersHearOfDeclarationsParsedAgain) {
    arSurfaceTreeSystem::Startup(false);
    // Written after Startup, so it is the Reload below that brings the declaration in.
    WriteFile("tilewright/blends/changing.blend", "decltest_changing { blend { GL_ONE, GL_ONE } }");
    Host().decls->Reload(false, false);
    arDeclBlend* blend = declBlendType.Find("decltest_changing", false);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(dynamic_cast<arGLBlend*>(blend->GetBlendOp())->GetStateWord(), 0x20u);

    changedDecls.clear();
    declBlendType.AddListener(RecordChange);
    WriteFile("tilewright/blends/changing.blend", "decltest_changing { blend { GL_ZERO, GL_ONE } }");
    Host().decls->Reload(false, false);
    // Exactly one entry: declarations whose files did not change are not reported.
    EXPECT_EQ(changedDecls, std::vector<std::string>{"decltest_changing"});
    // The pointer from before the reload is still used: the declaration is parsed again in place.
    // Only the first factor changed, from GL_ONE to GL_ZERO, and the word went from 0x20 to 0x21.
    EXPECT_EQ(dynamic_cast<arGLBlend*>(blend->GetBlendOp())->GetStateWord(), 0x21u);

    declBlendType.RemoveListener(RecordChange);
    WriteFile("tilewright/blends/changing.blend", "decltest_changing { blend { GL_ONE, GL_ZERO } }");
    Host().decls->Reload(false, false);
    // The file changed once more, but the count stays at 1 because the listener is gone.
    EXPECT_EQ(changedDecls.size(), 1u);
}

class SurfaceTreeSystemOnGL : public SurfaceTreeSystemTest {
protected:
    SurfaceTreeSystemOnGL() : SurfaceTreeSystemTest(twGL) {}
};

TEST_F(SurfaceTreeSystemOnGL, ACompileContextHoldsTheRendererResourcesUntilItGoes) {
    arSurfaceTreeSystem::Startup(true);
    ExpectStarted();
    int size = imageOptions.largestImageSize;
    // The size depends on the OpenGL driver, so both values are accepted and the one found is
    // printed.
    EXPECT_TRUE(size == 2048 || size == 4096) << size;
    {
        arRootNode tree;
        arCompileContext context(tree, arCompileSettings());
        // The framebuffer is not taken when the context is made, only on the first request below.
        EXPECT_FALSE(context.HoldsLargeScratchFramebuffer());
        ASSERT_NE(context.LargeScratchFramebuffer(), nullptr);
        EXPECT_EQ(context.LargeScratchFramebuffer()->GetWidth(), size);
        for (const char* name : arCompileContext::builtInBlendNames) {
            arDeclBlend* blend = context.BuiltInBlend(name);
            ASSERT_NE(blend, nullptr) << name;
            EXPECT_STREQ(blend->GetName(), name);
            EXPECT_NE(blend->GetBlendOp(), nullptr) << name;
            EXPECT_TRUE(arCompileContext::IsBuiltInBlendName(name));
        }
        // A declaration called "blend" serves as the road templates' fallback, but it is not one
        // of the built-in names.
        EXPECT_EQ(context.BuiltInBlend("blend"), nullptr);
        EXPECT_FALSE(arCompileContext::IsBuiltInBlendName("blend"));
        // Names match in any case and lead to the same object.
        EXPECT_EQ(context.BuiltInBlend("ADDNORMALS"), context.BuiltInBlend("addNormals"));
    }
    // The scratch framebuffer went back: a later compile can have it.
    arRootNode tree;
    // The temporary context lasts until the end of this statement, so its resources are released
    // before Shutdown runs.
    EXPECT_NE(arCompileContext(tree, arCompileSettings()).LargeScratchFramebuffer(), nullptr);
    arSurfaceTreeSystem::Shutdown();
    ExpectShutDown();
}

TEST_F(SurfaceTreeSystemOnGL, EachCompileStartsAndShutsTheSystemDown) {
    const char* words[] = {"tilewright", "-h"};
    veCmdArgs args(2, words);
    for (int run = 0; run < 2; ++run) {
        // The command does its own start and shutdown, even for this short call, so nothing may
        // remain afterwards.
        tilewrightLocal.Tilewright(args);
        ExpectShutDown();
    }
    // A start that found its types still registered would have been warned about by the host.
    EXPECT_EQ(Host().console.WarningCount(), 0);
}

}  // namespace
