#pragma once

// Where the document and the board image of each kind of board file lie, and how the
// document becomes a DUZA document.

#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

#include "core/elements/json_convertible.h"
#include "core/filemanager/formats.h"
#include "core/filemanager/plan_archive.h"

namespace tarvel::core {

// A plain DUZA JSON file; the image candidate shares the document's name with ".png", ".jpg"
// or ".bmp".
class FileDUZAFormat {
  public:
    explicit FileDUZAFormat(const std::string& path);
    virtual ~FileDUZAFormat();

    // Empty when there is none.
    const std::string& document_path() const { return document_path_; }
    // The document's text, to be taken once. Read from the file, failing as
    // read_document_text does (naming shown_as).
    virtual std::string take_document_text(const std::string& shown_as);
    // Empty when no candidate was found.
    const std::string& image_path() const { return image_path_; }

    // The document as a DUZA document; the Q30 kinds convert it.
    virtual Json convert(Json document, const std::string& version, bool force_reference) const;

    // The board image when the source reads it itself, named by the document (named, its
    // pcb_image_path) or, when it names none, its candidate. Absent when the board reads it
    // from its file, as for plain files.
    virtual std::optional<QImage> read_own_image(const std::string& named) const;

  protected:
    FileDUZAFormat(std::string document_path, std::string image_path);

  private:
    std::string document_path_;
    std::string image_path_;
};

// A ".uzf" archive. The document and the image are read from it into memory; the document
// lies, for resolving the image's name, in an empty temporary directory that lives as long
// as the object, where the board finds no file of its own.
class FileArchivedDUZAFormat : public FileDUZAFormat {
  public:
    explicit FileArchivedDUZAFormat(const std::string& path);
    ~FileArchivedDUZAFormat() override;

    std::string take_document_text(const std::string& shown_as) override;

    // The member that the document names, which must lie inside the archive: a document handed
    // over on a drive must not make the program read, and the next save pack, any other file
    // of the computer. A named member that is missing is an ImageNotFoundError.
    std::optional<QImage> read_own_image(const std::string& named) const override;

  private:
    struct Opened {
        std::unique_ptr<PlanArchive> archive;
        std::unique_ptr<QTemporaryDir> directory;
        std::string document_path;
        std::string document_text;
    };
    static Opened open(const std::string& path);
    explicit FileArchivedDUZAFormat(Opened opened);

    // The reduced member name that the document's image name leads to.
    std::string named_member(const std::string& named) const;
    // The member named as the document plus ".png", ".jpg" or ".bmp" in its directory, the last
    // in archive order; empty when there is none.
    std::string candidate_member() const;

    std::unique_ptr<PlanArchive> archive_;
    std::unique_ptr<QTemporaryDir> directory_;
    std::string document_text_;
};

// The normal Q30 format; the image is "image.png" beside the document.
class FileQ30NormalFormat : public FileDUZAFormat {
  public:
    explicit FileQ30NormalFormat(const std::string& path);

    Json convert(Json document, const std::string& version, bool force_reference) const override;
};

// The alternative Q30 format.
class FileQ30NewFormat : public FileQ30NormalFormat {
  public:
    using FileQ30NormalFormat::FileQ30NormalFormat;

    Json convert(Json document, const std::string& version, bool force_reference) const override;
};

std::unique_ptr<FileDUZAFormat> make_board_source(Formats kind, const std::string& path);

}  // namespace tarvel::core
