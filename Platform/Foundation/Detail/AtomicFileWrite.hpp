#pragma once

#include <cstddef>
#include <string>

namespace platform::detail {

// Replaces the file at `path` with `size` bytes so that a reader finds either the old file or the
// new one whole, and the new one survives a crash once this returns. Where `path` is a symbolic link
// (or a chain of them), the file it ends at is replaced and the links stay. The new file keeps the
// old one's permissions (and owner and group where this process may give them); a new file gets
// 0666 less the umask. The bytes go to a temporary file in the target's folder that has no name
// until it is whole and synced, then is named and renamed over the target, and the folder is synced;
// a crash leaves no temporary, and temporaries that saves surely abandoned left (their maker is no
// process here and none has changed them for a quarter of an hour) are removed.
// On any failure before the rename the old file stays, the temporary is removed and the POSIX error
// met is thrown as platform::Error, naming the file replaced.
void writeFileAtomically(const std::string& path, const void* bytes, std::size_t size);

// The kernel's own bound on symbolic links followed in one lookup.
inline constexpr int maximumLinksFollowed = 40;

// The file a save of `path` replaces: `path`, or where its chain of symbolic links ends (a link that
// leads nowhere ends at the name it gives). Throws platform::Error with ELOOP for a chain longer than
// `maximumLinksFollowed`.
std::string fileReplacedBySave(std::string path);

} // namespace platform::detail
