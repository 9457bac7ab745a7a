#pragma once

// The file of a new archive as libzip writes it. libzip's own file writing goes out in 4 KiB
// pieces, which cost more than the rest of a save; this gathers a megabyte per write and
// starts the writeback to the device as the file grows, so the flush that follows waits less.

#include <zip.h>

#include <string>

namespace tarvel::core {

// A libzip source, for zip_open_from_source with ZIP_CREATE | ZIP_TRUNCATE, that writes a new
// file at path when the archive is closed; the write fails when the path exists. Null, with
// error set, on failure.
zip_source_t* new_archive_file_source(const std::string& path, zip_error_t* error);

}  // namespace tarvel::core
