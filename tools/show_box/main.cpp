// show_box error|info [TITLE [MESSAGE]]: shows the system's error or info box,
// for scripts (and the screenshots of the boxes).
#include <cstdio>
#include <optional>
#include <string_view>

#include "application.h"
#include "message_box.h"

int main(int argc, char** argv) {
    if (argc < 2 || (std::string_view(argv[1]) != "error" && std::string_view(argv[1]) != "info")) {
        std::fprintf(stderr, "usage: show_box error|info [TITLE [MESSAGE]]\n");
        return 2;
    }
    if (!gui_available()) {
        report_toolkit_missing();
        return 1;
    }
    const bool info = std::string_view(argv[1]) == "info";
    const std::optional<std::string_view> title = argc > 2 ? std::optional<std::string_view>(argv[2]) : std::nullopt;
    const std::optional<std::string_view> message = argc > 3 ? std::optional<std::string_view>(argv[3]) : std::nullopt;
    Application application(argc, argv);
    (info ? show_info_box : show_error_box)(nullptr, title, message);
    return 0;
}
