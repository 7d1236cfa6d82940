#pragma once

#include <cstddef>
#include <string>

namespace platform::detail {

// Replaces the file at `path` with `size` bytes so that a reader finds either the old file or the
// new one whole, and the new one survives a crash once this returns: a temporary file beside it
// (made exclusively, mode 0666 less the umask) is written, synced and renamed over `path`, then the
// folder is synced. On any failure the temporary is removed and the POSIX error met is thrown as
// platform::Error, naming `path`.
void writeFileAtomically(const std::string& path, const void* bytes, std::size_t size);

} // namespace platform::detail
