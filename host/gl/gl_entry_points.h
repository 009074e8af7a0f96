#pragma once
// Which GL extension provides an extension entry point. The EGL loader hands out
// a dispatch stub for any name, so the host asks the context's extension list
// before giving a tool an address.

// The extension that must be present for name, or null for names not listed
// (core entry points, or extensions the host does not vouch for).
const char* ExtensionOfEntryPoint(const char* name);

// True when the current context's GL_EXTENSIONS lists extension.
bool ContextHasExtension(const char* extension);

// True when the space-separated list holds word as a whole word.
bool ListHasWord(const char* list, const char* word);
