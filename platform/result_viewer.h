// Showing results: one viewer process per result image, at the next of four
// screen positions, with a caption word that names the parameters. The result
// file passes to the viewer, which deletes it when it ends; a result whose
// viewer could not be started stays where it is.
#pragma once

#include <string>
#include <string_view>

#include "window.h"

class ResultViewers {
public:
    explicit ResultViewers(std::string exec_dir) : exec_dir_(std::move(exec_dir)) {}

    // Starts "<exec_dir>Tov_View -caption CAPTION -xy X Y PATH". The position
    // advances on every attempt. A failed start, or a command line too long
    // to pass on, is reported in an error box owned by `parent`.
    void start(Window* parent, std::string_view caption, std::string_view result_path);

    int starts() const { return next_position_; }

private:
    std::string exec_dir_;
    int next_position_ = 0;
};
