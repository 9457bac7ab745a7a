#pragma once

// Reading and writing test plans: ".uzf" archives of a DUZA board document with the board's
// photograph, plain DUZA documents, and the older Q30 instrument's documents (converted on
// reading). Every document is checked against the DUZA schema before it becomes a board.
// Used by the main window and the command-line tool.

#include <string>

#include "core/elements/board.h"
#include "core/filemanager/formats.h"

namespace tarvel::core {

// ".uzf" (in any letter case) is an archive; anything else is read as JSON: with a "version"
// it is DUZA, else it must fit one of the Q30 schemas (the second schema's error is raised).
Formats detect_format(const std::string& path);

// A missing file is a FileNotFoundError, a named but missing image an ImageNotFoundError,
// a document that fails its schema a SchemaValidationError; broken or hostile files give
// other errors of the program's kinds, never a partial board.
Board load_board_from_duza(const std::string& path, bool validate_input = true,
                           bool auto_convert_q30 = true);

// A test plan is valid when it loads; a board without elements is an empty plan, not a broken
// one. The element the operator records and walks is the first one, or one without pins for an
// empty plan. The window and the command line's "plan validate" hold plans to this one rule.
Element test_plan_element(const Board& board);

// Writes the board as a ".uzf" archive (".uzf" appended when missing) and returns the path
// written. The old file at the path stays as it was unless the new one is complete on the
// device; the file systems are flushed afterwards.
std::string save_board_to_duza(const std::string& path, const Board& board);

// The error save_board_to_duza would raise for want of a place to write, raised before any
// work is done: FileNotFoundError for a missing directory, OSError for one that cannot be
// written or a path that names a directory.
void check_board_destination(const std::string& path);

// Removes what saves into dir that were killed midway (a pulled drive, a killed program) left
// there; a save under way in a running program is left alone.
void remove_unfinished_saves(const std::string& dir);

// Reads the image file, turned upright by its EXIF orientation, as the board's image.
Board& add_image_to_duza(const std::string& path, Board& board);

}  // namespace tarvel::core
