#pragma once
// The reference of the file formats, docs/formats.md, as Markdown: every tree
// class's keywords from its property table (found through the class registry)
// and the text beside its reader, every image source, every blend in the data
// folder with the comment above it, the declaration formats and the output
// files, each from the text kept beside the code that reads or writes it.
#include <string>

// The reference; baseFolder is the data folder whose blends it lists. Throws
// std::runtime_error for what the code does not describe (a keyword without a
// meaning, a blend without its comment).
std::string FormatsReference(const std::string& baseFolder);
