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
#include "tool/ar_surface_tree_system.h"
#include "tool/ar_tilewright.h"

using namespace arSurfaceTree;

namespace {

class SurfaceTreeSystemTest : public twDeclTest {
protected:
    explicit SurfaceTreeSystemTest(unsigned starts = twHostOnly) : twDeclTest(starts) {}
    ~SurfaceTreeSystemTest() override { System().Shutdown(); }

    static arSurfaceTreeSystem& System() { return arSurfaceTreeSystem::Get(); }
    int TypeNumber(const char* name) { return Host().decls->GetDeclTypeFromName(name); }
    bool HasCommand(const char* name) { return Host().commands.HasCommand(name); }

    // Types, folders and commands are there, and the folders' files were read.
    void ExpectStarted() {
        EXPECT_GE(TypeNumber("roadTemplate"), 0);
        EXPECT_GE(TypeNumber("blend"), 0);
        EXPECT_GE(TypeNumber("stampMaterial"), 0);
        EXPECT_EQ(System().stampMaterialType, TypeNumber("stampMaterial"));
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
        EXPECT_EQ(System().largestImageSize, -1);
        EXPECT_FALSE(System().HoldsLargeScratchFramebuffer());
        for (arDeclBlend* blend : System().builtInBlends) EXPECT_EQ(blend, nullptr);
    }
};

TEST_F(SurfaceTreeSystemTest, WithoutRendererResourcesTheSizeStaysUnsetAndNoBlendIsHeld) {
    System().Startup(false);
    ExpectStarted();
    EXPECT_EQ(System().largestImageSize, -1);
    EXPECT_EQ(System().LargeScratchFramebuffer(), nullptr);
    for (arDeclBlend* blend : System().builtInBlends) EXPECT_EQ(blend, nullptr);
    System().Shutdown();
    ExpectShutDown();
}

TEST_F(SurfaceTreeSystemTest, ASecondStartRegistersEverythingAgain) {
    for (int run = 0; run < 2; ++run) {
        System().Startup(false);
        ExpectStarted();
        System().Shutdown();
        ExpectShutDown();
    }
    EXPECT_EQ(Host().console.WarningCount(), 0);
}

std::vector<std::string> changedDecls;
void RecordChange(veDecl* decl) { changedDecls.push_back(decl->GetName()); }

TEST_F(SurfaceTreeSystemTest, ListenersHearOfDeclarationsParsedAgain) {
    System().Startup(false);
    WriteFile("tilewright/blends/changing.blend", "decltest_changing { blend { GL_ONE, GL_ONE } }");
    Host().decls->Reload(false, false);
    arDeclBlend* blend = declBlendType.Find("decltest_changing", false);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(dynamic_cast<arGLBlend*>(blend->GetBlendOp())->GetStateWord(), 0x20u);

    changedDecls.clear();
    declBlendType.AddListener(RecordChange);
    WriteFile("tilewright/blends/changing.blend", "decltest_changing { blend { GL_ZERO, GL_ONE } }");
    Host().decls->Reload(false, false);
    EXPECT_EQ(changedDecls, std::vector<std::string>{"decltest_changing"});
    EXPECT_EQ(dynamic_cast<arGLBlend*>(blend->GetBlendOp())->GetStateWord(), 0x21u);

    declBlendType.RemoveListener(RecordChange);
    WriteFile("tilewright/blends/changing.blend", "decltest_changing { blend { GL_ONE, GL_ZERO } }");
    Host().decls->Reload(false, false);
    EXPECT_EQ(changedDecls.size(), 1u);
}

class SurfaceTreeSystemOnGL : public SurfaceTreeSystemTest {
protected:
    SurfaceTreeSystemOnGL() : SurfaceTreeSystemTest(twGL) {}
};

TEST_F(SurfaceTreeSystemOnGL, RendererResourcesAreHeldUntilShutdown) {
    System().Startup(true);
    ExpectStarted();
    EXPECT_TRUE(System().largestImageSize == 2048 || System().largestImageSize == 4096) << System().largestImageSize;
    ASSERT_NE(System().LargeScratchFramebuffer(), nullptr);
    EXPECT_EQ(System().LargeScratchFramebuffer()->GetWidth(), System().largestImageSize);
    for (int i = 0; i < arSurfaceTreeSystem::numBuiltInBlends; ++i) {
        arDeclBlend* blend = System().builtInBlends[i];
        ASSERT_NE(blend, nullptr) << i;
        EXPECT_STREQ(blend->GetName(), arSurfaceTreeSystem::builtInBlendNames[i]);
        EXPECT_NE(blend->GetBlendOp(), nullptr) << blend->GetName();
    }
    EXPECT_STREQ(System().builtInBlends[0]->GetName(), "blendWithParallelProjection");
    EXPECT_STREQ(System().builtInBlends[12]->GetName(), "addHeightMapsWithParallelProjectionAndProjectionPattern");
    System().Shutdown();
    ExpectShutDown();
}

TEST_F(SurfaceTreeSystemOnGL, EachCompileStartsAndShutsTheSystemDown) {
    const char* words[] = {"tilewright", "-h"};
    veCmdArgs args(2, words);
    for (int run = 0; run < 2; ++run) {
        tilewrightLocal.Tilewright(args);
        ExpectShutDown();
    }
    // A start that found its types still registered would have been warned about by the host.
    EXPECT_EQ(Host().console.WarningCount(), 0);
}

}  // namespace
