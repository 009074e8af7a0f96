// twhost's heap in huge pages. A compile allocates large blocks once — the GL
// driver's textures and framebuffers, the importer's arrays — and touching
// them 4 KiB page by page costs a fifth of a block's time on a virtual
// machine. Where the kernel gives transparent huge pages only to memory that
// asks for them (its "madvise" setting, common on distributions), the
// allocator has to ask.
//
// twhost is linked with jemalloc, which takes malloc over for the whole
// process, the module and the GL driver included, and reads the options below
// at its first allocation, before main: "thp:always" asks for huge pages on
// every mapping it makes for the heap, "metadata_thp:auto" on its own
// bookkeeping once that grows large. Nothing goes through the environment, so
// the processes twhost starts inherit nothing. MALLOC_CONF, read after these,
// overrides them: MALLOC_CONF=thp:default leaves the choice to the kernel.
//
// Builds with the sanitizers leave this file and jemalloc out: their own
// allocator replaces malloc.

// Visible to jemalloc, which looks it up in the program (the build hides
// symbols unless told otherwise).
extern "C" {
__attribute__((visibility("default"))) const char* malloc_conf = "thp:always,metadata_thp:auto";
}
