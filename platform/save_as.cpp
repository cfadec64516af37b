#include "save_as.h"

#include <filesystem>

#include "file_chooser.h"
#include "message_box.h"
#include "picture_save.h"

namespace {

constexpr std::string_view box_title = "Save As";

}  // namespace

bool same_file(const std::string& path, const std::string& other) {
    std::error_code error;
    if (std::filesystem::equivalent(path, other, error) && !error) return true;
    const auto normal = [](const std::string& name) {
        std::error_code ignored;
        return std::filesystem::weakly_canonical(std::filesystem::absolute(name, ignored), ignored);
    };
    return normal(path) == normal(other);
}

std::optional<std::string> save_picture_as(Window* owner, const SaveAsRequest& request) {
    const auto path = choose_save_file(owner, request.suggested);
    if (!path) return std::nullopt;
    if (!picture_format_of(*path)) {
        show_error_box(owner, box_title, "Cannot save " + *path + ": " + std::string(saved_extensions_text) + ".");
        return std::nullopt;
    }
    if (request.kept_apart && same_file(*path, *request.kept_apart)) {
        show_error_box(owner, box_title,
                       "Cannot save over " + *path + ": the viewer deletes this file when it closes. Choose another name.");
        return std::nullopt;
    }
    if (auto saved = save_grey_picture_as(*path, request.header, request.picture); !saved) {
        show_error_box(owner, box_title, saved.error());
        return std::nullopt;
    }
    return path;
}
