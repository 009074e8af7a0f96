#pragma once
// GL error check run around each node's rendering and by the whole-terrain passes.

namespace arGL {

// Thrown when the GL ran out of memory: what was drawn since the last check is
// lost, and the compile cannot go on.
class OutOfMemory {};

// The user-facing text for a GL error code; codes without one read as the number.
const char* ErrorText(int code, char (&numberBuffer)[16]);

// Takes the pending GL error from the host and reports it as a warning naming
// context. Out of memory throws OutOfMemory; every other
// error returns normally.
void CheckErrors(const char* context);

}  // namespace arGL
