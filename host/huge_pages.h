#pragma once
// Huge pages for the heap. A compile allocates large blocks once — the GL
// driver's textures and framebuffers, the importer's arrays — and touching
// them 4 KiB page by page costs a fifth of a block's time on a virtual
// machine. Where the kernel gives transparent huge pages only to memory that
// asks for them (its "madvise" setting, common on distributions), glibc's
// malloc asks only when its tunable glibc.malloc.hugetlb is 1, and glibc
// reads its tunables when the program starts.
#include <optional>
#include <string>

// Starts the program again, as the same process with the same arguments,
// with the GLIBC_TUNABLES of twHugePageTunables. Returns at once when there
// is nothing to add, when the program runs set-user-ID (glibc would filter
// the tunable out) and when it cannot be started again. Call it first thing
// in main.
void twRunWithHugePages(char** argv);

// The GLIBC_TUNABLES value (null: unset) with glibc.malloc.hugetlb=1 added;
// nothing when the value names that tunable already, whatever its value
// (set to 0, it keeps the heap in small pages).
std::optional<std::string> twHugePageTunables(const char* tunables);
