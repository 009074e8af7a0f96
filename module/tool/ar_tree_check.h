#pragma once
// The check of a map ("tilewright -check maps/x"): reads the tree, every
// declaration it names and the header of every image it names, the way a
// compile reads them, and renders nothing. Each problem is printed as one
// line an editor can jump to:
//
//     maps/x.sft:12: arNode_Visual::Load : unknown keyword 'texScal'
//
// Problems without a line name their file alone ("maps/x.sft: ..."). A clean
// map prints nothing. The check is an option of the compile command so that
// it reads exactly what a compile would and fails the way a failed compile
// does.
#include <vector>

#include "api/cmd_args.h"
#include "lib/ve_str.h"

namespace arTreeCheck {

// Whether the tool's words hold the option ("-check", "-quitOnSuccess"; any
// letter case).
bool HasOption(const veCmdArgs& args, const char* option);

// Checks the map named by the last word; true when nothing was found. Starts
// and shuts down the surface tree system itself.
[[nodiscard]] bool Run(const veCmdArgs& args);

// A warning as the check prints it: "file F, line N: text" becomes
// "F:N: text"; another text is put after "fallbackFile: ".
veStr ProblemLine(const char* warning, const char* fallbackFile);

}  // namespace arTreeCheck
