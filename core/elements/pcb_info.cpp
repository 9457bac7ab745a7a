/*
 * Reads, writes and compares the data of the bare board, in which each field may be absent.
 * Reading starts from an empty PCBInfo and fills in the fields it finds, so a JSON object without
 * these keys still gives a result, while a field that is present goes through the reader for its
 * type.
 */
#include "core/elements/pcb_info.h"

namespace tarvel::core {

PCBInfo::PCBInfo(std::optional<std::string> pcb_name_, std::optional<double> image_resolution_ppcm_,
                 std::optional<std::string> comment_)
    : pcb_name(std::move(pcb_name_)),
      image_resolution_ppcm(image_resolution_ppcm_),
      comment(std::move(comment_)) {}

PCBInfo PCBInfo::create_from_json(const JsonView& object) {
    PCBInfo info;
    if (const auto value = json_optional(object, "pcb_name")) {
        info.pcb_name = json_string(*value, "pcb_name");
    }
    if (const auto value = json_optional(object, "image_resolution_ppcm")) {
        info.image_resolution_ppcm = json_number(*value, "image_resolution_ppcm");
    }
    if (const auto value = json_optional(object, "comment")) {
        info.comment = json_string(*value, "comment");
    }
    return info;
}

Json PCBInfo::to_json() const {
    Json object = json_object_for(3);
    json_set_optional(object, "pcb_name", pcb_name);
    json_set_optional(object, "image_resolution_ppcm", image_resolution_ppcm);
    json_set_optional(object, "comment", comment);
    JsonConvertible::remove_unused(object);
    return object;
}

// Resolutions compare exactly, and an absent one differs from every number, 0 included.
bool PCBInfo::operator==(const PCBInfo& other) const {
    return pcb_name == other.pcb_name && image_resolution_ppcm == other.image_resolution_ppcm &&
           comment == other.comment;
}

}  // namespace tarvel::core
