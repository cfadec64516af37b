// One Run of a still demo, whichever technique it shows: the chosen picture
// (a test image or one of the user's own) read, coded by the technique's
// descriptor (coder.h) in memory, each result picture written to a new
// temporary result file, and a file the coding made (JPEG's) kept in the
// temporary directory as Pavex_XX.XXX.jpg for the user to open in other
// programs. The failures are told in the words of the demos' boxes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "coder.h"
#include "dir_config.h"
#include "result.h"
#include "result_viewer.h"

// A result picture as the demo shows it: its name (CodedPicture), its file,
// and the words its caption adds after the picture's label.
struct ShownPicture {
    std::string name;
    std::string path;
    std::string caption;
};

struct StillDemoResults {
    std::vector<ShownPicture> pictures;  // in the order the demo shows them
    RdPoint point;                       // the run's rate and quality, as its read-out gives them
    std::string readout;
    std::string kept_file;  // the kept file's path; empty: none

    // The path of the picture called `name`; empty when there is none.
    std::string path_of(std::string_view name) const;
};

// What a Run codes: the picture at `input_path` with `values`, the coding's
// context (its training pictures aside), and the pictures to train on, read
// after the input; none: the coder trains on the picture itself, if at all.
struct StillDemoRun {
    const CoderDescriptor& coder;
    std::string input_path;
    ParameterValues values;
    CodingContext context;
    std::vector<std::string> training_paths;
};

// The results, or why there are none (for the dialog's boxes); a run that
// fails leaves no file behind.
Result<StillDemoResults> run_still_demo(const DirConfig& config, StillDemoRun run);

// Every result picture in a viewer of its own, captioned with `label` and
// the picture's words.
void show_still_demo_results(ResultViewers& viewers, Window* owner, const std::string& label,
                             const StillDemoResults& results);

// The pictures "Train on the other images" trains on: the test images of the
// frame other than the chosen one, in the frame's order; all five for a
// picture of the user's own (an empty base name), which is none of them.
std::vector<std::string> other_training_paths(const std::string& data_dir, std::string_view chosen_base_name);

// The last run's kept file, kept for the user until the next run or the end
// of the dialog; removed with its keeper.
class KeptFile {
public:
    KeptFile() = default;
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    ~KeptFile() { remove(); }

    void keep(std::string path);
    void remove();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
