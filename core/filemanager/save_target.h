#pragma once

// Which file a save may replace. A save puts its new file in place by a rename, and a rename
// replaces whatever the name held: a device node, a FIFO or a file a link points to far away
// would be gone. So only regular files are replaced; a symbolic link is the user's own alias
// (and followed) only when it points to a regular file in its own directory. Used by the plan
// saves and by the command line's report outputs.

#include <string>

namespace tarvel::core {

// What a save does with a device or FIFO at the path.
enum class SpecialFiles {
    REFUSE,          // a plan: it is no place for one
    WRITE_IN_PLACE,  // a report: written through the node, which stays as it is
};

struct SaveTarget {
    std::string path;       // the file to create or replace, or to write through
    bool in_place = false;  // a device or FIFO: written through, never replaced
};

// The file a save to path writes: the path itself when it names nothing yet or a regular file;
// for a symbolic link, the regular file in the link's own directory that it leads to. Any other
// link (dangling, leading out of its directory or to anything but a regular file), a directory,
// a socket, a block device and, unless special is WRITE_IN_PLACE, a character device or a FIFO
// are an OSError naming the path and what it is. Nothing is written either way.
SaveTarget save_target(const std::string& path, SpecialFiles special = SpecialFiles::REFUSE);

// Whether a save may replace the file at path: it exists, and save_target takes it.
bool is_replaceable_file(const std::string& path);

}  // namespace tarvel::core
