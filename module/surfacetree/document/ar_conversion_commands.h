#pragma once
// The console commands that bring stored files up to the current format
// version, registered while the surface tree system is started:
//
//   convertSFT  "Brings all out-of-date SurfaceTree files up to the latest version, if possible."
//   convertRTL  "Brings all out-of-date RoadTemplate files up to the latest version, if possible."
//
// Each reads every file of its kind through the host file system, converts the
// text (see ar_tree_conversion.h) and writes it back under the same relative
// name into the save path, reporting each file converted. Files that cannot be
// opened are skipped without a message.
#include "api/host_commands.h"

namespace arSurfaceTree {

// Every ".sft" file under "maps".
void convertSFT(const veCmdArgs& args);
// Every ".rtl" file under "tilewright/roadtemplates"; then the host reloads
// its declarations.
void convertRTL(const veCmdArgs& args);

// The two commands as they are registered, with their flags.
struct arConversionCommand {
    const char* name;
    veCommandFunction function;
    int flags;
    const char* description;
};
extern const arConversionCommand conversionCommands[2];

}  // namespace arSurfaceTree
