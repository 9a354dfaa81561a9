#pragma once

// What a passed libmpv check loaded, kept so that the next start can skip the check while
// nothing it depended on has changed. The record names the libraries tried, the functions
// resolved, the loader's environment and configuration files, and every file the load
// mapped with its device, inode, size and change times; the check passes again without
// running while each of these reads the same. No Qt: the check program writes it.
//
// POSIX only: on Windows the check runs at every start.

#include <string>
#include <vector>

namespace mpvlib::record {

// The record's file: "kavul/libmpv-check" in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache); empty when neither is known.
std::string defaultPath();

// True when the record at `path` was written for these library names and still holds:
// every file it lists is unchanged and the loader's environment is the same.
bool holds(const std::string &path, const std::vector<std::string> &names);

// Writes the record of this process's loaded objects after a check of `names` passed
// (atomically: a new file renamed over the old one). False when it cannot be written.
bool write(const std::string &path, const std::vector<std::string> &names);

} // namespace mpvlib::record
