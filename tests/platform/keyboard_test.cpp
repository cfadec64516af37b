// The still demos from the keyboard, with key events as the window system
// delivers them: a caption's mnemonic focuses the bar it labels, Tab reaches
// the bars, the keys move them as the mouse does, and only Enter runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <vector>

#include "demo_session.h"
#include "real_input.h"

namespace {

struct BarCase {
    Demo demo;
    int group_box;  // the check box that enables the bar; 0 when it is always on
    Qt::Key mnemonic;
    int bar, shown_value;
};

const BarCase bar_cases[] = {
    {Demo::pcm, pcm_ids::quantisation_box, Qt::Key_B, pcm_ids::bit_rate_bar, pcm_ids::bit_rate_text},
    {Demo::pcm, pcm_ids::dithering_box, Qt::Key_D, pcm_ids::dither_bar, pcm_ids::dither_text},
    {Demo::pcm, pcm_ids::errors_box, Qt::Key_P, pcm_ids::probability_bar, pcm_ids::probability_text},
    {Demo::dpcm, 0, Qt::Key_B, dpcm_ids::bit_rate_bar, dpcm_ids::bit_rate_text},
    {Demo::dpcm, dpcm_ids::errors_box, Qt::Key_P, dpcm_ids::error_bar, dpcm_ids::error_text},
    {Demo::subsample, subsample_ids::prefilter_box, Qt::Key_N, subsample_ids::taps_bar, subsample_ids::taps_text},
    {Demo::subsample, subsample_ids::subsample_box, Qt::Key_F, subsample_ids::factor_bar, subsample_ids::factor_text},
    {Demo::dct, 0, Qt::Key_K, dct_ids::keep_bar, dct_ids::keep_text},
    {Demo::dct, 0, Qt::Key_S, dct_ids::step_bar, dct_ids::step_text},
    {Demo::jpeg, 0, Qt::Key_Q, jpeg_ids::quality_bar, jpeg_ids::quality_text},
    {Demo::subband, 0, Qt::Key_L, subband_ids::levels_bar, subband_ids::levels_text},
    {Demo::subband, 0, Qt::Key_S, subband_ids::step_bar, subband_ids::step_text},
    {Demo::subband, 0, Qt::Key_Z, subband_ids::zeroed_bar, subband_ids::zeroed_text},
    {Demo::lomvisal, 0, Qt::Key_S, lomvisal_ids::codebook_bar, lomvisal_ids::codebook_text},
};

// The check boxes and radio buttons of a demo, which no caption's mnemonic
// may toggle.
std::vector<int> choices(Demo demo) {
    switch (demo) {
        case Demo::pcm:
            return {pcm_ids::quantisation_box, pcm_ids::dithering_box, pcm_ids::errors_box, pcm_ids::error_image_box};
        case Demo::dpcm:
            return {dpcm_ids::fit_box, dpcm_ids::fewer_levels, dpcm_ids::full_levels, dpcm_ids::errors_box};
        case Demo::subsample:
            return {subsample_ids::prefilter_box, subsample_ids::rectangular, subsample_ids::triangular,
                    subsample_ids::hamming, subsample_ids::subsample_box, subsample_ids::error_image_box};
        case Demo::dct: return {dct_ids::block_4, dct_ids::block_8, dct_ids::block_16};
        case Demo::jpeg: return {jpeg_ids::optimise_box};
        case Demo::subband: return {subband_ids::filter_53, subband_ids::filter_97, subband_ids::same_step_box};
        case Demo::lomvisal:
            return {lomvisal_ids::block_2, lomvisal_ids::block_4, lomvisal_ids::train_self, lomvisal_ids::train_others};
    }
    return {};
}

TEST(Keyboard, ACaptionsMnemonicFocusesItsBarAndTheKeysMoveItAsTheMouseDoes) {
    for (const BarCase& c : bar_cases) {
        SCOPED_TRACE(testing::Message() << "demo " << int(c.demo) << ", bar " << c.bar);
        DemoSession keys(c.demo), mouse(c.demo);
        for (DemoSession* s : {&keys, &mouse})
            if (c.group_box) s->dialog->click(c.group_box);
        ASSERT_TRUE(activate(keys.widget()));
        // Two captions may share a letter (PCM's "Apply &Dithering" and
        // "&Dither/Stepsize"): the mnemonic then moves between them and
        // clicks neither.
        std::vector<bool> checks_before;
        for (int box : choices(c.demo)) checks_before.push_back(keys.dialog->checked(box));
        for (int press = 0; press < 2 && !qobject_cast<QScrollBar*>(keys.widget()->focusWidget()); ++press)
            real_key(keys.widget(), c.mnemonic, Qt::AltModifier);
        std::vector<bool> checks_after;
        for (int box : choices(c.demo)) checks_after.push_back(keys.dialog->checked(box));
        EXPECT_EQ(checks_after, checks_before) << "a mnemonic toggled a check box";
        auto* bar = qobject_cast<QScrollBar*>(keys.widget()->focusWidget());
        ASSERT_NE(bar, nullptr) << "the mnemonic left the focus elsewhere";
        const std::pair<Qt::Key, ScrollCode> moves[] = {
            {Qt::Key_Right, ScrollCode::line_right}, {Qt::Key_Right, ScrollCode::line_right},
            {Qt::Key_Left, ScrollCode::line_left},   {Qt::Key_End, ScrollCode::bottom},
            {Qt::Key_PageUp, ScrollCode::page_left}, {Qt::Key_Home, ScrollCode::top},
            {Qt::Key_PageDown, ScrollCode::page_right},
        };
        for (auto [key, code] : moves) {
            real_key(keys.widget(), key);
            mouse.dialog->send_scroll(c.bar, code);
            EXPECT_EQ(keys.dialog->scroll_position(c.bar), mouse.dialog->scroll_position(c.bar)) << "key " << key;
            EXPECT_EQ(keys.dialog->text(c.shown_value), mouse.dialog->text(c.shown_value)) << "key " << key;
            EXPECT_EQ(bar->value(), keys.dialog->scroll_position(c.bar));
        }
        EXPECT_NE(keys.dialog->scroll_position(c.bar), keys.dialog->scroll_range(c.bar).first)
            << "the keys moved the bar " << c.bar;
        EXPECT_TRUE(keys.starts.lines.empty()) << "no key so far runs";
    }
}

TEST(Keyboard, TabReachesTheBarsAndOnlyEnterRuns) {
    DemoSession s(Demo::pcm);
    s.dialog->click(pcm_ids::quantisation_box);
    s.dialog->click(pcm_ids::errors_box);
    ASSERT_TRUE(activate(s.widget()));
    // The caption mnemonics of every group: none of them runs the demo.
    for (Qt::Key key : {Qt::Key_B, Qt::Key_D, Qt::Key_P, Qt::Key_Q, Qt::Key_C}) real_key(s.widget(), key, Qt::AltModifier);
    EXPECT_TRUE(s.starts.lines.empty());
    EXPECT_TRUE(s.dialog->checked(pcm_ids::quantisation_box));

    // Tab from the quantisation box goes to its bar, then past the value to
    // the next group.
    s.widget()->findChildren<QScrollBar*>()[0]->setFocus();
    std::vector<QWidget*> visited;
    for (int i = 0; i < 12; ++i) {
        visited.push_back(QApplication::focusWidget());
        real_key(s.widget(), Qt::Key_Tab);
    }
    int bars_visited = 0;
    for (QScrollBar* bar : s.widget()->findChildren<QScrollBar*>())
        if (bar->isEnabled() && std::count(visited.begin(), visited.end(), bar)) ++bars_visited;
    EXPECT_EQ(bars_visited, 2) << "Tab reaches both enabled bars";

    real_key(s.widget(), Qt::Key_Return);
    EXPECT_EQ(s.starts.lines.size(), 1u) << "Enter runs";
}

TEST(Keyboard, TheBarCaptionsOfTheOtherDemosRunAndChangeNothing) {
    {
        DemoSession s(Demo::dpcm);
        ASSERT_TRUE(activate(s.widget()));
        ASSERT_TRUE(s.dialog->checked(dpcm_ids::full_levels));
        for (Qt::Key key : {Qt::Key_B, Qt::Key_P}) real_key(s.widget(), key, Qt::AltModifier);
        EXPECT_TRUE(s.dialog->checked(dpcm_ids::full_levels)) << "Alt+B leaves the quantiser's levels";
        EXPECT_TRUE(s.starts.lines.empty());
    }
    {
        DemoSession s(Demo::subsample);
        s.dialog->click(subsample_ids::prefilter_box);
        s.dialog->click(subsample_ids::hamming);
        ASSERT_TRUE(activate(s.widget()));
        for (Qt::Key key : {Qt::Key_N, Qt::Key_F}) real_key(s.widget(), key, Qt::AltModifier);
        EXPECT_TRUE(s.dialog->checked(subsample_ids::hamming)) << "Alt+N leaves the window";
        EXPECT_TRUE(s.starts.lines.empty());
    }
    {
        DemoSession s(Demo::dct);
        ASSERT_TRUE(activate(s.widget()));
        for (Qt::Key key : {Qt::Key_K, Qt::Key_S}) real_key(s.widget(), key, Qt::AltModifier);
        EXPECT_TRUE(s.dialog->checked(dct_ids::block_8)) << "Alt+K and Alt+S leave the block size";
        EXPECT_TRUE(s.starts.lines.empty());
    }
}

// The block sizes have their own letters: the digit chooses the size, the
// kept count's label follows, and nothing runs.
TEST(Keyboard, TheBlockSizesDigitsChooseThem) {
    DemoSession s(Demo::dct);
    ASSERT_TRUE(activate(s.widget()));
    const std::tuple<Qt::Key, int, const char*> presses[] = {
        {Qt::Key_6, dct_ids::block_16, "64 of 256"}, {Qt::Key_4, dct_ids::block_4, "16 of 16"},
        {Qt::Key_8, dct_ids::block_8, "16 of 64"}};
    for (auto [key, id, label] : presses) {
        real_key(s.widget(), key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&, id = id] { return s.dialog->checked(id); }, 2000)) << id;
        EXPECT_EQ(s.dialog->text(dct_ids::keep_text), label);
    }
    EXPECT_TRUE(s.starts.lines.empty());
}

// So have the subband demo's filter banks: Alt+5 and Alt+9.
TEST(Keyboard, TheFilterBanksDigitsChooseThem) {
    DemoSession s(Demo::subband);
    ASSERT_TRUE(activate(s.widget()));
    for (auto [key, id] : {std::pair{Qt::Key_5, subband_ids::filter_53}, std::pair{Qt::Key_9, subband_ids::filter_97}}) {
        real_key(s.widget(), key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&, id = id] { return s.dialog->checked(id); }, 2000)) << id;
    }
    EXPECT_TRUE(s.starts.lines.empty());
}

// And the vector quantiser's block sizes (Alt+2, Alt+4; the rate follows)
// and training sets (Alt+T, Alt+O).
TEST(Keyboard, TheVectorQuantisersBlockSizesAndTrainingSetsHaveTheirLetters) {
    DemoSession s(Demo::lomvisal);
    ASSERT_TRUE(activate(s.widget()));
    const std::tuple<Qt::Key, int, const char*> presses[] = {
        {Qt::Key_2, lomvisal_ids::block_2, "256 codewords: 8/4 = 2 bits/pixel\n+ codebook, 256 \u00d7 4 bytes"},
        {Qt::Key_O, lomvisal_ids::train_others, "256 codewords: 8/4 = 2 bits/pixel"},
        {Qt::Key_4, lomvisal_ids::block_4, "256 codewords: 8/16 = 0.5 bits/pixel"},
        {Qt::Key_T, lomvisal_ids::train_self, "256 codewords: 8/16 = 0.5 bits/pixel\n+ codebook, 256 \u00d7 16 bytes"}};
    for (auto [key, id, label] : presses) {
        real_key(s.widget(), key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&, id = id] { return s.dialog->checked(id); }, 2000)) << id;
        EXPECT_EQ(s.dialog->text(lomvisal_ids::codebook_text), label);
    }
    EXPECT_TRUE(s.starts.lines.empty());
}

// "Show &Error Image" has its letter to itself in both dialogs: Alt+E
// clicks the box (as a button's mnemonic does, after its brief press), and
// runs nothing.
// And so have JPEG's "&Optimised Huffman tables" with Alt+O and the subband
// demo's "Same step in every &band" with Alt+B.
TEST(Keyboard, AltEShowsTheErrorImageAltOOptimisesTheTablesAltBGivesOneStep) {
    const std::tuple<Demo, int, Qt::Key> boxes[] = {{Demo::pcm, pcm_ids::error_image_box, Qt::Key_E},
                                                    {Demo::subsample, subsample_ids::error_image_box, Qt::Key_E},
                                                    {Demo::jpeg, jpeg_ids::optimise_box, Qt::Key_O},
                                                    {Demo::subband, subband_ids::same_step_box, Qt::Key_B}};
    for (auto [demo, box, letter] : boxes) {
        SCOPED_TRACE(int(demo));
        DemoSession s(demo);
        ASSERT_TRUE(activate(s.widget()));
        real_key(s.widget(), letter, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&, box = box] { return s.dialog->checked(box); }, 2000));
        real_key(s.widget(), letter, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&, box = box] { return !s.dialog->checked(box); }, 2000));
        EXPECT_TRUE(s.starts.lines.empty());
    }
}

}  // namespace
