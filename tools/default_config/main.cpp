// Writes the build's default configuration file unless one exists already:
//   write_default_config FILE launcher|motion DIR DIR DIR
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "dir_config.h"

int main(int argc, char** argv) {
    if (argc != 6 || (std::string_view(argv[2]) != "launcher" && std::string_view(argv[2]) != "motion")) {
        std::fprintf(stderr, "usage: write_default_config FILE launcher|motion DIR DIR DIR\n");
        return 2;
    }
    const std::string path = argv[1];
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return 0;  // the user's own file stays as it is
    const bool launcher = std::string_view(argv[2]) == "launcher";
    if (auto written = write_dir_config(path, launcher ? launcher_title : motion_title,
                                        launcher ? ConfigKeys::launcher : ConfigKeys::motion, {argv[3], argv[4], argv[5]});
        !written) {
        std::fprintf(stderr, "write_default_config: cannot write %s: %s\n", path.c_str(), written.error().c_str());
        return 1;
    }
    return 0;
}
