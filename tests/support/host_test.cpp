/*
 * Brings up for a test what its flags ask for and shuts the surface tree system down once, even
 * when SetUp stopped early.
 */
#include "support/host_test.h"

#include "services/ar_console_variable.h"
#include "tool/ar_surface_tree_system.h"

twHostTest::twHostTest(std::vector<std::string> gameFolders, unsigned starts)
    : test(std::move(gameFolders)), starts(starts) {}

void twHostTest::SetUp() {
    if (Starts(twGL)) {
        ASSERT_TRUE(test.StartGL());
    }
    if (Starts(twRenderers)) arConsoleVariable::RegisterStaticVariables();
    StartSystem();
}

void twHostTest::TearDown() { StopSystem(); }

void twHostTest::SetVariable(const std::string& name, const std::string& value) { Host().cvars.Set(name, value); }

void twHostTest::RestartSystem() {
    StopSystem();
    StartSystem();
}

void twHostTest::StartSystem() {
    // Starts needs every bit: twRenderers is 4 | 1 = 5, so a test asking only for twGL gets 1 & 5
    // = 1 and no system.
    if (!Starts(twDeclarations) && !Starts(twRenderers)) return;
    arSurfaceTreeSystem::Startup(Starts(twRenderers));
    systemStarted = true;
}

void twHostTest::StopSystem() {
    if (systemStarted) arSurfaceTreeSystem::Shutdown();
    systemStarted = false;
}
