// The motion demo with input as the window system delivers it: while the
// dialog runs modally and its movie plays, the movie windows take the clicks.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>

#include "motion_dialog.h"
#include "motion_session.h"
#include "movie.h"
#include "real_input.h"

namespace {

// The frame number at the end of a movie window's caption "… (frame  4)".
int frame_in_caption(const std::string& caption) {
    const auto at = caption.rfind("(frame");
    return at == std::string::npos ? -1 : std::stoi(caption.substr(at + 6));
}

TEST(MovieInput, ARightClickStepsTheMovieWhileItsDialogIsOpen) {
    MotionFiles files(6);
    MotionDialog demo(files.config_path);
    std::vector<int> shown_frames;  // the sequence window's frame after each click
    bool dialog_still_open = false;
    demo.on_movie([&](Movie& movie) {
        // The movie has been computed; its own loop serves the windows next.
        QTimer::singleShot(0, [&] {
            QWidget* difference = movie.window(difference_window).widget();
            shown_frames.push_back(frame_in_caption(movie.window(sequence_window).caption()));
            for (int click = 0; click < 3; ++click) {
                real_click(difference, Qt::RightButton);
                shown_frames.push_back(frame_in_caption(movie.window(sequence_window).caption()));
            }
            dialog_still_open = top_level_titled("Motion Estimation - Demo") != nullptr;
            movie.window(sequence_window).send_command(movie_destroy_all);
        });
    });
    int result = -1;
    {
        ModalScript script([&] {
            QWidget* dialog = top_level_titled("Motion Estimation - Demo");
            ASSERT_NE(dialog, nullptr);
            real_click(button_labelled(dialog, "Run"));  // returns when the movie has gone
            real_click(button_labelled(dialog, "Close"));
        });
        result = run_modal_dialog(demo.layout(), demo.procedure());
    }
    EXPECT_EQ(shown_frames, (std::vector<int>{4, 0, 1, 2})) << "each click is one step, round the frames";
    EXPECT_TRUE(dialog_still_open);
    EXPECT_FALSE(demo.busy());
    EXPECT_NE(result, -1);
}

}  // namespace
