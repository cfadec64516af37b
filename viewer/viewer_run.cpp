#include "viewer_run.h"

#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "application.h"
#include "command_line.h"
#include "executable_path.h"
#include "handed_over.h"
#include "image_window.h"
#include "message_box.h"
#include "termination.h"
#include "window_registry.h"

namespace {

// Deletes the handed-over file when it goes out of scope, after the image
// that was opened from it has been closed.
class HandOver {
public:
    explicit HandOver(std::string path) : path_(std::move(path)) {}
    ~HandOver() { ::unlink(path_.c_str()); }
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

private:
    std::string path_;
};


}  // namespace

int run_viewer(int argc, char** argv, ViewerVariant variant) {
    if (!gui_available()) {
        report_toolkit_missing();
        return 0;
    }
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);  // before Qt takes its own options
    Application application(argc, argv, "Out of memory!");
    quit_on_termination_signals();

    const ViewerOptions options = parse_viewer_arguments(arguments, variant, executable_path());
    for (const ViewerBox& box : options.boxes) show_error_box(nullptr, box.title, box.message);
    if (options.file_name_refused) return 0;  // its box said why; "no file like that" would mislead

    std::optional<HandOver> hand_over;
    auto image = tov_open(options.file_name);
    if (!image) {
        // A file that is not there is the one fault the box has always named
        // so; any other (too short, a FIFO, no permission) says what it is.
        const bool missing = image.error() == std::strerror(ENOENT) || image.error() == std::strerror(ENOTDIR);
        show_error_box(nullptr, options.file_name, missing ? "There is no file like that!" : image.error());
        return 0;
    }
    const bool handed_over = is_handed_over(options.file_name, user_temp_directory());
    if (handed_over) hand_over.emplace(options.file_name);
    // `image` is declared after `hand_over` would be if it were a plain
    // local, so close it explicitly before the file goes.
    struct CloseFirst {
        TovFile& image;
        ~CloseFirst() { tov_close(image); }
    } close_first{*image};

    const auto size = tov_image_size(*image);
    if (!size) {
        show_error_box(nullptr, options.file_name, size.error());
        return 0;
    }
    std::vector<std::uint8_t> row_buffer;
    try {
        row_buffer.resize(std::size_t(size->columns));
    } catch (const std::bad_alloc&) {
        show_error_box(nullptr, std::nullopt, "LocalAllocPtr failed.");
        return 0;
    }

    std::unique_ptr<WindowRegistry> registry;
    ImageWindowSetup setup;
    setup.variant = variant;
    setup.caption = options.caption;
    if (options.pos_x != default_position || options.pos_y != default_position)
        setup.position = std::make_pair(int(options.pos_x), int(options.pos_y));
    setup.spectrum_prefix = options.spectrum_prefix;
    setup.file_name = options.file_name;
    setup.handed_over = handed_over;
    setup.destroy_others = [&registry] { return registry ? registry->destroy_others() : 0; };
    setup.tell_others = [&registry](const std::string& line) { return registry ? registry->tell_others(line) : 0; };
    auto window = ImageWindow::create(*image, *size, row_buffer, setup);
    if (!window) return 0;

    registry = std::make_unique<WindowRegistry>(registry_directory("vork-viewers"),
                                                [&window] { window->window().destroy(); },
                                                [&window](const std::string& line) { window->follow(line); });
    if (!registry->registered())
        std::fprintf(stderr, "Tov_View: %s; Destroy All cannot reach this window.\n", registry->error().c_str());
    window->show();
    QCoreApplication::exec();
    return 0;
}
