// The frame every demo dialog shares: a row of test-image buttons with their
// labels at the top, run / close / help buttons at the bottom, the help and
// close handling, the scroll-bar stepping rule and the check boxes that switch
// parameter groups on and off.
//
// The enabled label is the only mark of the chosen image. Its text begins
// every result caption; the chosen button's text is the base name of the image
// file a run reads. Both are read with a limit of 21 characters (label_limit),
// so any base name can serve as a label too. The still demos have a sixth
// button, Other…, for a picture of the user's own: its label becomes the
// picture's file name, and runs read a grey copy in the temporary directory.
// The technique's plot of the chosen picture offers the comparison of every
// technique on it, a window of its own beside the plot.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dialog.h"
#include "own_picture.h"
#include "rd_curves.h"
#include "result.h"
#include "screen_geometry.h"

struct ImageChoice {
    int button;
    const char* base_name;
    const char* label;
};

// The still images' buttons, named by the labels they show.
inline constexpr int camman_button = 100, zone_button = 101, astronaut_button = 102, coffee_button = 103,
                     cat_button = 104;

inline constexpr ImageChoice still_images[] = {
    {camman_button, "camm200", "Camman"}, {zone_button, "zone200", "Zone"}, {astronaut_button, "lena200", "Astronaut"},
    {coffee_button, "clown200", "Coffee"}, {cat_button, "baboon", "Cat"},
};

inline constexpr int id_run = 1;
inline constexpr int id_close = 3;
inline constexpr int id_setup = 17;
inline constexpr int id_help = 998;
inline constexpr int first_image_button = camman_button;
inline constexpr int other_image_button = 105;  // the still demos' picture of the user's own
inline constexpr int label_offset = 10;
inline constexpr std::size_t label_limit = 21;  // a label's id is its button's id + 10

// The label under an image button.
constexpr int label_of(int button) { return button + label_offset; }

inline constexpr int quality_readout = 340;  // after every parameter control of the still demos

// The push button between the shade line and the bottom row that opens the
// rate-distortion curves of the demo's technique on the chosen image.
inline constexpr int curves_button = 341;
ControlSpec curves_button_control();

// The read-out of a run, three lines between the parameter groups and the
// bottom row (lines apart by "\n"): its quality, its rate and what the rate
// counts, and a figure of the technique's own; empty until the first run.
ControlSpec quality_readout_control();

// Registers the faces "image:<base name>" of the images that have one.
void register_image_faces(std::span<const ImageChoice> images);

// The image row: a shaded frame, the buttons at `button_x` (y = 20) with their
// faces "image:<base name>", and under each its label, disabled.
std::vector<ControlSpec> image_row(std::span<const ImageChoice> images, std::span<const int> button_x);

// The shade line at y = shade_line and the buttons of the bottom row 18
// units under it.
std::vector<ControlSpec> bottom_row(bool with_setup, int shade_line);

// A demo's main dialog: "MainBox", 195 units wide at (10, 15), with the
// still-image frame around the demo's own controls: the read-out, the curves
// button and the bottom row under them.
DialogTemplate still_demo_template(const std::string& caption, std::vector<ControlSpec> own_controls);

// What a demo's windows cover at their default places: its dialog and the
// four viewer places, for pictures up to 256 x 256 with their frames.
Box demo_territory();

// The new position of a parameter bar for a scroll code, clamped to 0..max.
int stepped_position(ScrollCode code, int position, int thumb, int max);

class RdPlotWindow;

class DemoFrame {
public:
    // `temp_dir` holds the copy of a picture of the user's own. A still demo
    // names its technique and the directory of the test images: its Curves…
    // button then opens the technique's rate-distortion plot.
    explicit DemoFrame(int help_context, std::string temp_dir = {}, const CoderDescriptor* technique = nullptr,
                       std::string data_dir = {});
    ~DemoFrame();
    DemoFrame(const DemoFrame&) = delete;
    DemoFrame& operator=(const DemoFrame&) = delete;

    // The dialog opens: the stored image is chosen again, so its label lights.
    void open(Dialog& dialog);
    // The frame's commands (image buttons, Other…, close, help); any other
    // command does nothing. Reports the command handled. Other… asks for a
    // picture file; one that cannot be read is refused with a box that says
    // why, and the choice stays as it was.
    bool command(Dialog& dialog, int id);
    // The window's close request acts as close, reported not handled.
    bool close(Dialog& dialog);

    // A scroll event on a parameter bar: the stepping rule from `stored`,
    // the thumb set, the position stored and returned.
    int step(Dialog& dialog, const DialogEvent& event, int max, int& stored);

    // The end of a still demo's Run: a failed run's boxes and the read-out
    // cleared (no figures of the run before stay), or the read-out of the
    // run. Returns whether the run succeeded, so that its viewers may start.
    template <class T>
    static bool show_outcome(Dialog& dialog, const Result<T>& run, const std::string& quality) {
        return show_outcome(dialog, run ? nullptr : &run.failure(), quality);
    }
    static bool show_outcome(Dialog& dialog, const Failure* failure, const std::string& quality);

    // A successful run's point: the plot marks it now, if it is open, or
    // when it opens for this image.
    void mark_run(const RdPoint& point);
    // The plot of the chosen image's curves, while it is open.
    RdPlotWindow* curves_plot() const;
    // The comparison of every technique on it, while it is open.
    RdPlotWindow* comparison_plot() const;

    // A check box's group is enabled exactly while the box is checked.
    static void follow_check_box(Dialog& dialog, int box, std::initializer_list<int> members);

    int chosen_image() const { return chosen_image_; }
    std::string chosen_base_name(const Dialog& dialog) const;
    // The chosen label as a caption begins: its blanks become "~".
    std::string chosen_label(const Dialog& dialog) const;
    // The file a run reads: "<data_dir><base name>.TOV", or the copy of the
    // user's own picture.
    std::string chosen_input_path(const Dialog& dialog, const std::string& data_dir) const;
    bool own_picture_chosen() const { return chosen_image_ == other_image_button && own_.has_value(); }
    bool help_shown() const { return help_shown_; }
    // Help was opened from elsewhere (a Set Up dialog): Close releases it too.
    void note_help_shown() { help_shown_ = true; }

private:
    // What a plot is of: the file its curves read, the name its titles (and
    // DPCM's tables) know it by, the label a caption shows.
    struct PlotPicture {
        std::string input, name, label;
        bool own = false;
    };
    PlotPicture chosen_picture(const Dialog& dialog) const;

    void light(Dialog& dialog, int image);
    void choose_own_picture(Dialog& dialog);
    // Opens the plot for the chosen image, or raises it when it shows that image.
    void show_curves(Dialog& dialog);
    // The chosen image changed: an open plot follows it, without a mark.
    void follow_image(Dialog& dialog);
    // Opens the comparison of every technique on the plot's picture beside
    // the plot, or raises it when it shows that picture.
    void show_comparison(Dialog& dialog, const PlotPicture& picture);
    void close_curves();
    void close_comparison();

    int help_context_;
    std::string temp_dir_;
    int chosen_image_ = first_image_button;
    bool help_shown_ = false;
    std::optional<OwnPicture> own_;
    const CoderDescriptor* technique_;
    std::string data_dir_;
    std::unique_ptr<RdPlotWindow> plot_;
    std::string plot_input_;  // the file the plot's curves are of
    std::unique_ptr<RdPlotWindow> comparison_;
    std::string comparison_input_;
    std::optional<RdPoint> last_run_;
};
