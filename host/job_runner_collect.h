#pragma once
// The farm's side of twhost: checking and gathering a map compiled as jobs
// elsewhere (python/tilewright/farm.py), each job in a save folder of its own
// with a manifest that vouches for its files.
//
// The farm's plan (tilewright-farm.json) is twhost --plan-jobs's JSON with
// the farm's own fields: "save" (where the map is gathered), "games" and
// "base" (the search path), and for each job "save", "manifest" and
// "commandLine" (the twhost command line it runs).
//
//   twhost --check-jobs PLAN  prints, as JSON, each job complete or not and why
//                             not: its manifest missing, unreadable or of the
//                             wrong shape, failed, from another command line,
//                             an input changed since, a block or file missing
//                             or not as its size and SHA-256 say.
//   twhost --collect PLAN     checks every block of the plan against the
//                             manifest of the job that holds it (a job stopped
//                             half way vouches for the blocks it finished),
//                             places the intact files in the plan's save
//                             folder (hard links where it can), writes the map
//                             manifest (--manifest, else map-manifest.json
//                             beside the plan) in the manifest's one shape and
//                             the map's preview and review page as --preview
//                             does; names each missing or damaged block X,Y on
//                             standard error and exits 1 when any is.
#include <string>
#include <vector>

#include "host/manifest.h"

class twConsole;

// Why a file a manifest lists is not so under `folder` ("missing", "size
// ..., the manifest says ...", "checksum differs from the manifest"), or "".
std::string FileProblem(const std::string& folder, const twManifest::File& file);

// "input <name> changed" for the first input of the manifest whose file, the
// first found among the folders, is gone or has another SHA-256; else "".
std::string ChangedInput(const twManifest& manifest, const std::vector<std::string>& folders);

// twhost --check-jobs and --collect: the exit status (2, said, when the plan
// cannot be read). commandLine: twhost's own, for the map manifest.
int CheckFarmJobs(const std::string& planPath, twConsole& console);
int CollectFarm(const std::string& planPath, const std::string& manifestPath,
                const std::vector<std::string>& commandLine, twConsole& console);
