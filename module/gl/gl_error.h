#pragma once
// GL error check run around each node's rendering and by the whole-terrain passes.

namespace arGL {

// The user-facing text for a GL error code; codes without one read as the number.
const char* ErrorText(int code, char (&numberBuffer)[16]);

// Takes the pending GL error from the host and reports it as a warning naming
// context. Out of memory throws arTilewrightLocal::MemoryException; every other
// error returns normally.
void CheckErrors(const char* context);

}  // namespace arGL
