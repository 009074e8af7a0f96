#pragma once
// Where the files that ship with twhost lie, found from the running program's
// own location (/proc/self/exe), so that a build tree and an installed tree
// moved anywhere both work:
//   build tree:  <build>/twhost, <build>/libtilewright.so, <build>/base
//   installed:   <prefix>/bin/twhost, <prefix>/lib/tilewright/libtilewright.so,
//                <prefix>/share/tilewright/base
#include <string>

// The folder that holds the running program, ending in '/'; empty when unknown.
std::string ProgramFolder();
// The module to load when none is named.
std::string DefaultModulePath();
// The base/ data folder searched last, as a real path (no symbolic links).
std::string DefaultBaseFolder();

// "<version> (<revision>)": the project version and the git revision built.
std::string VersionText();
