#include "message_box.h"

#include <gtest/gtest.h>

#include "dialog.h"
#include "gui_support.h"

namespace {

TEST(MessageBox, TitleAndMessageDefaults) {
    struct Case {
        bool info;
        std::optional<std::string_view> title, message;
        const char* shown_title;
        const char* shown_message;
    };
    const Case cases[] = {
        {false, "C:/x.TOV", "Can't open input file.", "C:/x.TOV", "Can't open input file."},
        {false, "Title only", std::nullopt, "Title only", "(unknown)"},
        {false, std::nullopt, std::nullopt, "Error:", "(unknown)"},
        {false, std::nullopt, "a\nb", "Error:", "a\nb"},
        {true, std::nullopt, "ImgNcol: 512   ImgNrow: 256", "Info:", "ImgNcol: 512   ImgNrow: 256"},
        {true, "Camman", std::nullopt, "Camman", "(unknown)"},
    };
    for (const Case& c : cases) {
        ModalRecorder modals;
        (c.info ? show_info_box : show_error_box)(nullptr, c.title, c.message);
        ASSERT_EQ(modals.shown.size(), 1u);
        EXPECT_EQ(modals.shown[0].name, c.info ? "InfoBox" : "ErrorBox");
        EXPECT_EQ(modals.shown[0].title, c.shown_title);
        EXPECT_EQ(modals.shown[0].message, c.shown_message);
    }
}

TEST(MessageBox, EscapeAndEnterCloseLikeOk) {
    for (auto key : {&Dialog::press_escape, &Dialog::press_enter}) {
        ModalRecorder modals;
        bool ended = false;
        int result = 0;
        modals.answer([&](Dialog& box) {
            (box.*key)();
            ended = box.ended();
            result = box.result();
        });
        show_error_box(nullptr, "t", "m");
        EXPECT_TRUE(ended);
        EXPECT_EQ(result, 1);
    }
}

TEST(MessageBox, TwoBoxesInARowAppearOneAfterTheOther) {
    ModalRecorder modals;
    show_error_box(nullptr, "first", "I could not execute the command above!");
    show_error_box(nullptr, "second", "I could not execute the command above!");
    ASSERT_EQ(modals.shown.size(), 2u);
    EXPECT_EQ(modals.shown[0].title, "first");
    EXPECT_EQ(modals.shown[1].title, "second");
}

}  // namespace
