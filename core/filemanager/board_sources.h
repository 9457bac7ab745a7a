#pragma once

// Where the document and the board image of each kind of board file lie, and how the
// document becomes a DUZA document.

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/elements/json_convertible.h"
#include "core/filemanager/formats.h"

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

    // A ValueError when the document may not name this image (pcb_image_path).
    virtual void check_image_name(const std::string& name) const;

  protected:
    FileDUZAFormat(std::string document_path, std::string image_path);

  private:
    std::string document_path_;
    std::string image_path_;
};

// A ".uzf" archive, extracted into a temporary directory that lives as long as the object.
class FileArchivedDUZAFormat : public FileDUZAFormat {
  public:
    explicit FileArchivedDUZAFormat(const std::string& path);
    ~FileArchivedDUZAFormat() override;

    // The image must lie inside the archive: a document handed over on a drive must not
    // make the program read, and the next save pack, any other file of the computer.
    void check_image_name(const std::string& name) const override;

    // Read from the archive into memory at extraction; never written to the drive.
    std::string take_document_text(const std::string& shown_as) override;

  private:
    struct Extracted {
        std::unique_ptr<QTemporaryDir> directory;
        std::string document_path;
        std::string document_text;
    };
    static Extracted extract(const std::string& path);
    explicit FileArchivedDUZAFormat(Extracted extracted);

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
