/*
 * Turns a user's picture into a grey TOV file that belongs to one object. A path ending in .tov
 * goes to the TOV loader, and other regular files go through the general picture reader and get a
 * header made for their size. The import reserves a unique file name, registers it for removal at
 * termination and then writes the copy. A non-empty path means ownership: moves hand it on, and
 * the destructor or an assignment deletes the file behind it.
 */
#include "own_picture.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "input_file.h"
#include "picture_io.h"
#include "stale_results.h"
#include "termination.h"
#include "tov_file.h"

namespace {

// The comparison ignores case, so "SCAN.TOV" counts too.
bool has_tov_extension(std::string_view path) {
    if (path.size() < 4) return false;
    std::string end(path.substr(path.size() - 4));
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return end == ".tov";
}

Result<TovImage> read_as_tov(const std::string& source) {
    if (has_tov_extension(source)) return load_tov_image(source);
    // The picture reader would wait on a FIFO and read a device without end:
    // what is not a regular file is refused before it is handed on, and a
    // fault in reaching the file is told in the system's words.
    if (auto input = open_input_file(source); !input) return Failure{input_refusal(source, input.error())};
    auto picture = read_grey_picture(source);
    if (!picture) return Failure{picture.error()};
    TovImage image;
    image.size = picture->size;
    image.header = tov_header_for(image.size);
    image.pixels = std::move(picture->pixels);
    return image;
}

}  // namespace

std::string picture_label(std::string_view source) {
    const auto slash = source.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
    // A leading dot is not taken for an extension: ".png" stays ".png" rather than becoming an
    // empty label.
    if (const auto dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

Result<OwnPicture> OwnPicture::import(const std::string& source, const std::string& temp_dir) {
    auto image = read_as_tov(source);
    if (!image) return Failure{image.error()};
    std::string path = temp_dir + std::string(own_copy_prefix) + "XXXXXX" + std::string(own_copy_suffix);
    // mkstemps writes the chosen name over the six X's in path itself and creates the file. It
    // needs the suffix length to find them.
    const int fd = ::mkstemps(path.data(), int(own_copy_suffix.size()));
    if (fd < 0) return Failure{temp_dir + ": cannot make a copy of the picture there: " + std::strerror(errno)};
    ::close(fd);
    remove_at_termination(path);
    // The object takes the file over before the write, so a failed write deletes the reserved file
    // as the function returns.
    OwnPicture picture(path, picture_label(source));
    if (auto saved = write_tov_image(path, image->header, image->size, image->pixels, tov_plain_words,
                                     TovCreateMode::reserved);
        !saved)
        return Failure{saved.error()};
    return picture;
}

OwnPicture::OwnPicture(OwnPicture&& other) noexcept
    : path_(std::exchange(other.path_, {})), label_(std::move(other.label_)) {}

OwnPicture& OwnPicture::operator=(OwnPicture&& other) noexcept {
    // Without this test a self-assignment would delete the file it means to keep.
    if (this != &other) {
        remove_copy();
        path_ = std::exchange(other.path_, {});
        label_ = std::move(other.label_);
    }
    return *this;
}

OwnPicture::~OwnPicture() { remove_copy(); }

void OwnPicture::remove_copy() {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    // Forgotten after the unlink, so that the file does not exist unregistered in between.
    forget_at_termination(path_);
}
