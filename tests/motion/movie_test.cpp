// The movie windows driven headless: captions, stepping together and alone,
// still and continuous, Destroy All.
#include "movie.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <optional>

#include "demo_frame.h"
#include "file_chooser.h"
#include "picture_io.h"
#include "gui_support.h"
#include "placement.h"
#include "test_support.h"

namespace {

// Every image of kind w at step f is one flat grey, 40 w + 2 f, so the grey a
// window shows tells which image it is.
struct MovieFixture {
    // At 16 x 12 an image is 192 bytes, and the steps of one kind lie one after another, so step f
    // begins at byte 192 f of its vector and a full vector holds 960.
    ImageSize frame{16, 12};
    int steps = 5;
    std::vector<std::uint8_t> frames, predictions, differences, displaced;
    // The movie writes its timer and synchronising state back here, so the fixture has to outlive
    // the movies built on it. That is why the tests declare it first.
    MovieSettings settings;

    MovieFixture() {
        // The largest grey is 40 * 3 + 2 * 4 = 128, so nothing wraps in eight bits, and the ranges
        // of the four kinds (0-8, 40-48, 80-88, 120-128) don't meet. All are even, because the
        // display may show an odd grey as the one below it.
        for (auto [w, images] : {std::pair{0, &frames}, std::pair{1, &predictions}, std::pair{2, &differences},
                                 std::pair{3, &displaced}})
            for (int f = 0; f < steps; ++f) images->insert(images->end(), frame.pixels(), std::uint8_t(40 * w + 2 * f));
    }
    // Hands out a movie whose computation is finished, so it stands at the last step, 4. Tests
    // that need the state before that build a Movie themselves.
    std::unique_ptr<Movie> movie() {
        auto made = std::make_unique<Movie>(frame, steps, "Astronaut",
                                            MovieImages{frames, predictions, differences, displaced}, settings);
        made->computation_done();
        return made;
    }
};

// Undoes the fixture's grey formula: a difference window showing 86 gives (86 - 80) / 2 = step 3.
// One pixel is enough since the images are flat. It means nothing for images filled in any other
// way.
int shown_step(Movie& movie, MovieWindow which) {
    return (movie.window(which).shown_value(3, 3) - 40 * int(which)) / 2;
}

// The order is that of the window numbers, so index 0 is the sequence window.
std::vector<std::string> captions(Movie& movie) {
    std::vector<std::string> all;
    for (MovieWindow w : {sequence_window, prediction_window, difference_window, displaced_window})
        all.push_back(movie.window(w).caption());
    return all;
}

TEST(Movie, WindowsAtTheirPlacesAndTheMenu) {
    MovieFixture fixture;
    // Built without computation_done, because the captions checked next, with "x" for a number,
    // are those from before any step has been shown.
    auto movie = std::make_unique<Movie>(fixture.frame, fixture.steps, "Astronaut",
                                         MovieImages{fixture.frames, fixture.predictions, fixture.differences,
                                                     fixture.displaced},
                                         fixture.settings);
    const std::vector<std::string> first = {"Original Image (frame x)", "Prediction (frame x+1)",
                                            "Difference (frame x+1)", "Displaced Difference (frame x+1)"};
    EXPECT_EQ(captions(*movie), first);
    // A square of four from the sequence window's place, by their frames:
    // each shows the whole frame, none covers another.
    EXPECT_EQ(movie->window(sequence_window).outer_position(), std::make_pair(280, 10));
    // Comparing each window only with those of lower number covers the six pairs once.
    for (int w = 0; w < 4; ++w) {
        PictureWindow& window = movie->window(MovieWindow(w));
        EXPECT_EQ(window.spec().class_name, "Movies");
        EXPECT_EQ(window.client_size(), std::make_pair(fixture.frame.columns, fixture.frame.rows));
        for (int other = 0; other < w; ++other)
            EXPECT_FALSE(frame_box(window.widget()).overlaps(frame_box(movie->window(MovieWindow(other)).widget())))
                << w << " covers " << other;
    }
    EXPECT_EQ(movie->window(difference_window).outer_position().first, 280) << "the lower pair under the upper one";
    EXPECT_GT(movie->window(prediction_window).outer_position().first, 280);
    // Entries with id 0 are left out; the rest must match in order as well as in id and text.
    std::vector<std::pair<int, std::string>> items;
    for (const MenuItem& item : movie_menu())
        if (item.id) items.emplace_back(item.id, item.text);
    // The ids themselves are pinned here: automation directives name them by number.
    const std::vector<std::pair<int, std::string>> expected = {
        {110, "Continuous/Still"}, {102, "(un)Synchronize"}, {111, "Copy2Clipboard"}, {112, "Destroy All"},
        {280, "Save As..."},       {270, "Zoom In\t+"},       {271, "Zoom Out\t-"},     {272, "Actual Size\t1"},
        {273, "Fit to Screen\t0"}};
    EXPECT_EQ(items, expected);
    // A new movie stands still although its timer already runs: being still is a matter of
    // ignoring the ticks, not of having no timer.
    EXPECT_TRUE(movie->still());
    EXPECT_TRUE(fixture.settings.timer_running);
}

TEST(Movie, StandsBesideItsDialogInsideTheScreen) {
    MovieFixture fixture;
    // The constructor filled the vectors for 16 x 12, so after this change they must be refilled
    // to 120 * 100 * 5 = 60000 bytes before a movie reads them.
    fixture.frame = {120, 100};
    for (auto* images : {&fixture.frames, &fixture.predictions, &fixture.differences, &fixture.displaced})
        images->assign(fixture.frame.pixels() * std::size_t(fixture.steps), 128);
    // A main dialog where the demos' dialogs stand.
    auto dialog = open_dialog(still_demo_template("Motion", {}), [](Dialog&, const DialogEvent&) { return true; });
    // The dialog goes in as the last argument, and being declared earlier it is destroyed after
    // the movie.
    auto movie = std::make_unique<Movie>(fixture.frame, fixture.steps, "Head",
                                         MovieImages{fixture.frames, fixture.predictions, fixture.differences,
                                                     fixture.displaced},
                                         fixture.settings, dialog.get());
    const Box area = available_area(dialog->widget()), beside = frame_box(dialog->widget());
    for (int w = 0; w < 4; ++w) {
        const Box frame = frame_box(movie->window(MovieWindow(w)).widget());
        EXPECT_FALSE(frame.overlaps(beside)) << "window " << w << " under the dialog";
        // Equality says that fitting the frame into the available area changes nothing, which
        // holds only if it lies wholly inside.
        EXPECT_EQ(inside(frame, area), frame) << "window " << w << " off the screen";
        EXPECT_GT(frame.x, beside.x);
    }
}

TEST(Movie, SynchronisedStepsGoRoundTheFrames) {
    MovieFixture fixture;
    auto movie = fixture.movie();
    EXPECT_EQ(captions(*movie)[0], "Astronaut (frame  4)") << "the last step is shown after the computation";
    // Six clicks from step 4 pass the wrap from last to first twice, at the first click and at the
    // last.
    for (int expected : {0, 1, 2, 3, 4, 0}) {
        movie->window(difference_window).press_right(2, 2);  // any window moves all four
        // The sequence window counts from 0 and the other three show the frame being predicted,
        // one further on: at step 4 the captions read 4, 5, 5, 5.
        const std::vector<std::string> want = {
            "Astronaut (frame  " + std::to_string(expected) + ")", "Prediction (frame  " + std::to_string(expected + 1) + ")",
            "Difference (frame  " + std::to_string(expected + 1) + ")",
            "Displaced Difference (frame  " + std::to_string(expected + 1) + ")"};
        EXPECT_EQ(captions(*movie), want);
        // The pictures are checked apart from the captions, since a caption could move on while
        // its image stayed behind.
        for (MovieWindow w : {sequence_window, prediction_window, difference_window, displaced_window})
            EXPECT_EQ(shown_step(*movie, w), expected) << "window " << int(w);
    }
}

TEST(Movie, AZoomedWindowKeepsItsZoomAsTheFramesStep) {
    MovieFixture fixture;
    auto movie = fixture.movie();
    PictureWindow& prediction = movie->window(prediction_window);
    // Two commands take the zoom from 1:1 by way of 2:1 to 3:1, which makes the client area 3 * 16
    // = 48 by 3 * 12 = 36.
    prediction.send_command(zoom_in_command);
    prediction.send_command(zoom_in_command);
    EXPECT_EQ(prediction.caption(), "Prediction (frame  5)  [3:1]");
    prediction.press_right(1, 1);  // from the last step round to the first
    EXPECT_EQ(prediction.zoom(), (Zoom{3, 1}));
    EXPECT_EQ(prediction.client_size(), std::make_pair(48, 36));
    EXPECT_EQ(prediction.caption(), "Prediction (frame  1)  [3:1]");
    // Step 0 is shown in the pixels too, so the zoomed picture was really replaced and not just
    // its caption.
    EXPECT_EQ(shown_step(*movie, prediction_window), 0);
    EXPECT_EQ(movie->window(difference_window).client_size(), std::make_pair(16, 12)) << "the others stay";
}

TEST(Movie, UnsynchronisedOnlyThePressedWindowMoves) {
    MovieFixture fixture;
    auto movie = fixture.movie();
    // The command is a switch and the windows start out synchronised, so sending it once lets them
    // go their own ways.
    movie->window(sequence_window).send_command(movie_synchronise);
    movie->window(difference_window).press_right(1, 1);
    movie->window(difference_window).press_right(1, 1);
    // Two presses lead 4 -> 0 -> 1, and step 1 of a difference is captioned as frame 2.
    EXPECT_EQ(movie->shown_frame(difference_window), 1);
    EXPECT_EQ(movie->window(difference_window).caption(), "Difference (frame  2)");
    EXPECT_EQ(shown_step(*movie, difference_window), 1);
    for (MovieWindow w : {sequence_window, prediction_window, displaced_window}) EXPECT_EQ(movie->shown_frame(w), 4);
    // The first movie must be gone before the next one takes over the same settings.
    movie.reset();

    // The next movie keeps the setting, but its computed steps still show in all four.
    EXPECT_FALSE(fixture.settings.synchronised);
    Movie next(fixture.frame, fixture.steps, "Camman",
               MovieImages{fixture.frames, fixture.predictions, fixture.differences, fixture.displaced}, fixture.settings);
    // No fixture image holds 200 (they end at 128), so finding it in the window proves that the
    // picture came from this buffer and not from the stored frames.
    std::vector<std::uint8_t> current(fixture.frame.pixels(), 200);
    next.show_computed_step(2, current);
    for (MovieWindow w : {sequence_window, prediction_window, difference_window, displaced_window})
        EXPECT_EQ(next.shown_frame(w), 2);
    EXPECT_EQ(next.window(sequence_window).shown_value(0, 0), 200) << "the frame being computed";
    EXPECT_EQ(next.window(sequence_window).caption(), "Camman (frame  2)");
}

TEST(Movie, ContinuousPlaysOnTheTimerAndStillStops) {
    MovieFixture fixture;
    auto movie = fixture.movie();
    // The condition is never true, so the wait lasts its full time and serves events, timer ticks
    // among them, all the while.
    auto serve = [](int milliseconds) {
        wait_until([] { QCoreApplication::processEvents(); return false; }, milliseconds);
    };
    // At 200 ms a tick, 500 ms leaves room for two, enough to show up a movie that moves when it
    // should be still.
    serve(500);
    EXPECT_EQ(movie->current_index(), 4) << "still: ticks do nothing";
    movie->window(prediction_window).send_command(movie_continuous);
    EXPECT_FALSE(movie->still());
    // Step 1 is due after about 400 ms and comes round again every five ticks, one second, so a
    // poll that misses it has further chances within the limit.
    EXPECT_TRUE(wait_until([&] {
        QCoreApplication::processEvents();
        return movie->current_index() == 1;  // 4 -> 0 -> 1: two ticks of 200 ms
    }, 3000));
    movie->window(prediction_window).send_command(movie_continuous);
    // Read after the command, so that a tick served earlier cannot be taken for movement after the
    // stop.
    const int stopped = movie->current_index();
    serve(500);
    EXPECT_EQ(movie->current_index(), stopped);
}

TEST(Movie, DestroyAllFromAnyWindowEndsThePlay) {
    for (MovieWindow chosen : {sequence_window, prediction_window, difference_window, displaced_window}) {
        MovieFixture fixture;
        auto movie = fixture.movie();
        int served = 0;
        // The handler takes the place of the movie's own event loop inside play(). It refers to
        // locals of this turn, so it is cleared below before they go.
        set_local_loop_handler([&](LocalLoop& loop) {
            ++served;
            movie->window(chosen).choose_menu_item(movie_destroy_all);
            // Events are served until the movie has ended, so the check doesn't depend on the menu
            // choice taking effect at once.
            EXPECT_TRUE(wait_until([&] {
                QCoreApplication::processEvents();
                return movie->ended();
            }, 2000));
            // The movie has ended, yet its loop still counts as running while the handler is
            // inside it.
            EXPECT_TRUE(loop.running());
        });
        movie->play();
        set_local_loop_handler({});
        EXPECT_EQ(served, 1);
        EXPECT_TRUE(movie->ended());
        EXPECT_FALSE(fixture.settings.timer_running);
    }
}

TEST(Movie, AWindowClosedByTheWindowSystemEndsTheMovieAndTheTimerGoes) {
    MovieFixture fixture;
    {
        auto movie = fixture.movie();
        // Losing a single window is enough to end the whole movie, and it shows without any event
        // being served.
        movie->window(displaced_window).destroy();
        EXPECT_TRUE(movie->ended());
        movie->play();  // returns at once
    }
    EXPECT_FALSE(fixture.settings.timer_running) << "the next movie starts its own timer";
}

// Save As writes the grey values of the image a window shows, odd ones too,
// while the window shows them through the display's greys.
TEST(Movie, SaveAsWritesTheShownImagesGreyValues) {
    MovieFixture fixture;
    const std::size_t size = fixture.frame.pixels();
    // Only step 3 of the predictions is overwritten, before the movie is built. The greys run 101,
    // 104, ... and wrap after 254 (k = 51) to 1, so odd values and distinct neighbours occur.
    for (std::size_t k = 0; k < size; ++k) fixture.predictions[3 * size + k] = std::uint8_t(101 + 3 * k);
    TempDir dir;
    std::string suggested;
    // The chooser answers with a name of its own and keeps the one it was offered for the check
    // below.
    set_save_chooser([&](Window*, const std::string& offered) {
        suggested = offered;
        return std::optional<std::string>(dir.file("saved.pgm"));
    });
    auto movie = fixture.movie();
    for (int k = 0; k < 4; ++k) movie->window(prediction_window).send_command(movie_step);  // 4 -> 0 -> ... 3
    // The rest compares with step 3 of the predictions, so it makes sense only if the window has
    // got there.
    ASSERT_EQ(movie->shown_frame(prediction_window), 3);
    EXPECT_EQ(movie->window(prediction_window).shown_value(0, 0), 100) << "101 shown as the grey below it";
    // Must exist before the save to catch a modal box put up by it; none is expected.
    ModalRecorder modals;
    movie->window(prediction_window).send_command(movie_save_as);
    set_save_chooser({});
    EXPECT_TRUE(modals.shown.empty());
    EXPECT_EQ(suggested, "prediction_04.png") << "the frame it predicts";
    auto saved = read_grey_picture(dir.file("saved.pgm"));
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->size.columns, 16);
    EXPECT_EQ(saved->size.rows, 12);
    // The saved file must hold bytes 576 to 767, the original greys with 101 still 101, although
    // the window showed 100.
    EXPECT_EQ(saved->pixels, std::vector<std::uint8_t>(fixture.predictions.begin() + std::ptrdiff_t(3 * size),
                                                      fixture.predictions.begin() + std::ptrdiff_t(4 * size)));
}

}  // namespace
