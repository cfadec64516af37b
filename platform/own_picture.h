// A picture of the user's own in a still demo: any picture that can be read
// (PNG, JPEG, PGM or TOV) becomes a grey TOV file in the temporary directory,
// which lives as long as the object and is what the demo's runs read.
#pragma once

#include <string>
#include <string_view>

#include "result.h"

class OwnPicture {
public:
    // Reads `source` and writes its grey TOV copy into `temp_dir` (which ends
    // in a slash, as configured). The failure says why the picture cannot be used.
    static Result<OwnPicture> import(const std::string& source, const std::string& temp_dir);

    OwnPicture(OwnPicture&& other) noexcept;
    OwnPicture& operator=(OwnPicture&& other) noexcept;
    OwnPicture(const OwnPicture&) = delete;
    OwnPicture& operator=(const OwnPicture&) = delete;
    ~OwnPicture();

    const std::string& path() const { return path_; }    // the grey TOV copy
    const std::string& label() const { return label_; }  // the source's base name

private:
    OwnPicture(std::string path, std::string label) : path_(std::move(path)), label_(std::move(label)) {}
    void remove_copy();
    std::string path_;
    std::string label_;
};

// "photo.2024" for "/home/me/photo.2024.png": the file name without its last extension.
std::string picture_label(std::string_view source);
