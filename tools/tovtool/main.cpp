// tovtool SUBCOMMAND [ARGUMENTS]: looks up the subcommand and runs it.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "parallel.h"
#include "subcommands.h"

namespace {

// Dispatches by name: main looks the first word up in subcommands(), sorts the remaining words by
// that entry's options and returns what its run function returns. --threads and --help are handled
// here for every subcommand, before run is called. A missing or unknown subcommand prints the
// overview to stderr with status 2, while help that was asked for goes to stdout with status 0.
void print_overview(std::FILE* out) {
    std::fprintf(out, "usage: tovtool SUBCOMMAND [ARGUMENTS]\n\nSubcommands:\n");
    // The texts are printed by pointer and length, so they need no terminating null; the precision
    // of %.*s must be an int, hence the casts.
    for (const Subcommand& sub : subcommands())
        std::fprintf(out, "  %-15.*s %.*s\n", int(sub.name.size()), sub.name.data(), int(sub.summary.size()),
                     sub.summary.data());
    std::fprintf(out,
                 "\n'tovtool SUBCOMMAND --help' describes one of them.\n"
                 "Every subcommand takes --threads N: how many threads its coding may use (default: every\n"
                 "processor it may run on, or VORK_THREADS from the environment). The results are the same\n"
                 "bits at any count; 1 runs on one thread.\n");
}

void print_help(const Subcommand& sub) {
    std::printf("usage: tovtool %.*s\n\n%.*s\n", int(sub.synopsis.size()), sub.synopsis.data(), int(sub.summary.size()),
                sub.summary.data());
    if (!sub.details.empty()) std::printf("\n%.*s\n", int(sub.details.size()), sub.details.data());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        print_overview(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        print_overview(stdout);
        return 0;
    }
    for (const Subcommand& sub : subcommands()) {
        if (sub.name != name) continue;
        // With no words after the subcommand, argv + 2 equals argv + argc and the vector is empty.
        const std::vector<std::string> words(argv + 2, argv + argc);
        auto arguments = parse_arguments(words, sub.options);
        if (!arguments) return report_usage_error(sub.name, arguments.error());
        // Read before --help, so a bad count is refused even on a line that also asks for help.
        if (auto threads = arguments->value("threads")) {
            auto count = parse_integer("threads", *threads, 1, max_thread_count);
            if (!count) return report_usage_error(sub.name, count.error());
            set_thread_count(int(*count));
        }
        // Answered before run, so help needs none of the files or options the subcommand insists
        // on.
        if (arguments->flags.contains("help")) {
            print_help(sub);
            return 0;
        }
        // The coders say which of their buffers could not be had; what runs
        // short elsewhere (a reader, a table, a thread's share) ends here.
        try {
            return sub.run(*arguments);
        } catch (const std::bad_alloc&) {
            return report_failure(sub.name, "not enough memory");
        }
    }
    std::fprintf(stderr, "tovtool: unknown subcommand '%s'\n", name.c_str());
    print_overview(stderr);
    return 2;
}
