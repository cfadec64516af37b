#include "result_viewer.h"

#include "message_box.h"
#include "placement.h"
#include "process.h"
#include "result_launch.h"

void ResultViewers::start(Window* parent, std::string_view caption, std::string_view result_path) {
    ScreenPosition position = viewer_positions[std::size_t(next_position_ % 4)];
    ++next_position_;
    const Offset shift = main_window_offset();
    position.x += shift.dx;
    position.y += shift.dy;
    const std::string line = viewer_command_line(exec_dir_, caption, position_words(position), result_path);
    const bool fits = line.size() <= command_line_limit;
    if (!fits || !start_command_line(line))
        show_error_box(parent, std::string_view(line).substr(0, command_line_limit),
                       "I could not execute the command above!");
}
