/*
 * Checks how the viewer turns its start-up input into a ViewerOptions, either from one line of
 * text or from arguments already split. The first two tests run tables of inputs for variant A and
 * compare the caption, file name, spectrum prefix and message boxes. Errors come back as boxes
 * inside the result, so a bad input still yields usable fields to compare. The remaining tests go
 * down to the word splitter, with its limits of 30 words and 300 characters, and to the decimal
 * reader, or parse lines for variants B and C.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace {

// Stands for the program's own path. Variant A's spectrum prefix starts with it, and without a
// -caption the prefix is this path alone.
const std::string own = "/opt/demo/Tov_View";

struct Case {
    const char* name;
    std::string line;
    std::string caption;
    // -32768 in both is what the parser leaves when no complete -xy was given.
    int x, y;
    std::string file;
    std::string prefix;  // variant A
    // Title and message of the expected boxes, in order; a title of nullopt means a box without
    // one, as for too many words.
    std::vector<std::pair<std::optional<std::string>, std::string>> boxes;
};

TEST(ViewerCommandLine, GrammarAndCaptions) {
    const std::string words31 = "a b c d e f g h i j k l m n o p q r s t u v w x y z aa bb cc dd ee";
    // The caption shows tildes as blanks, while the prefix keeps them. A second -caption replaces
    // the caption but is added to the prefix. Positions wrap at 16 bits: 40000 - 65536 = -25536.
    // An option short of its words gives a box and reading goes on, so in "-xy 10" the 10 becomes
    // the file name. The 31 words are 26 letters and 5 pairs, so the 30th takes in the rest, "dd
    // ee".
    const Case cases[] = {
        {"the demos' line", "-caption Camman;~~QUANT:~[3] -xy 380 10 /t/Pavex_AA.AAA", "Camman;  QUANT: [3]", 380, 10,
         "/t/Pavex_AA.AAA", own + " -caption FFT~of~Camman;~~QUANT:~[3]", {}},
        {"empty line", "", "", -32768, -32768, "", own, {}},
        {"tildes and semicolons", "-caption a~~b;c_d f", "a  b;c_d", -32768, -32768, "f",
         own + " -caption FFT~of~a~~b;c_d", {}},
        {"two captions", "-caption a~b -caption c f", "c", -32768, -32768, "f",
         own + " -caption FFT~of~a~b -caption FFT~of~c", {}},
        {"negative position", "-xy -10 20 f", "", -10, 20, "f", own, {}},
        {"position without digits", "-xy abc x5 f", "", 0, 0, "f", own, {}},
        {"position wraps at 16 bits", "-xy 65536 40000 f", "", 0, -25536, "f", own, {}},
        {"upper-case option", "-CAPTION abc x", "", -32768, -32768, "x", own, {{"-CAPTION", "Un-recognized flag!"}}},
        {"later file name wins", "first second", "", -32768, -32768, "second", own, {}},
        {"blanks and control characters", "  \t-xy\r1\n2\v\f file  ", "", 1, 2, "file", own, {}},
        {"an option's word is never an option", "-caption -xy f", "-xy", -32768, -32768, "f",
         own + " -caption FFT~of~-xy", {}},
        {"caption without its word", "f -caption", "", -32768, -32768, "f", own, {{"-caption", "Un-recognized flag!"}}},
        {"-xy with one word", "-xy 10", "", -32768, -32768, "10", own, {{"-xy", "Un-recognized flag!"}}},
        {"31 words", words31, "", -32768, -32768, "dd ee", own, {{std::nullopt, "Too many options in command line!"}}},
        {"file name over 99 characters", std::string("-xy 1 2 /").append(99, 'f'), "", 1, 2, "", own,
         {{std::string("/").append(99, 'f'), "The file name is longer than 99 characters!"}}},
    };
    for (const Case& c : cases) {
        const ViewerOptions options = parse_viewer_command_line(c.line, ViewerVariant::a, own);
        EXPECT_EQ(options.caption, c.caption) << c.name;
        EXPECT_EQ(options.pos_x, c.x) << c.name;
        EXPECT_EQ(options.pos_y, c.y) << c.name;
        EXPECT_EQ(options.file_name, c.file) << c.name;
        EXPECT_EQ(options.spectrum_prefix, c.prefix) << c.name;
        // The loop below indexes both lists by one count, so a mismatch must stop here; it ends
        // the whole test, and later cases do not run.
        ASSERT_EQ(options.boxes.size(), c.boxes.size()) << c.name;
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(options.boxes[i].title, c.boxes[i].first) << c.name;
            EXPECT_EQ(options.boxes[i].message, c.boxes[i].second) << c.name;
        }
    }
}

// The program's arguments: what a shell or a file manager passes, and what the
// demos' lines become once split at blanks.
TEST(ViewerCommandLine, ArgumentsGivenWholeAndTheDemosWords) {
    const std::string long_name = "/pictures/" + std::string(84, 'p') + " x.TOV";  // 100 characters
    struct ArgumentCase {
        const char* name;
        std::vector<std::string> arguments;
        std::string caption;
        std::string file;
        std::string prefix;  // variant A
        std::vector<std::pair<std::optional<std::string>, std::string>> boxes;
        // True when the line ends with no file name because one was too long; a name taken after
        // the refused one makes it false again.
        bool refused;
    };
    // An argument that holds blanks is kept whole as a file name or a caption, but one that starts
    // as an option is split like a line. In the prefix a caption's blanks become tildes, so that
    // it stays one word when that command line is split again.
    const ArgumentCase cases[] = {
        {"the demos' words", {"-caption", "Camman;~~QUANT:~[3]", "-xy", "380", "10", "/t/Pavex_AA.AAA"},
         "Camman;  QUANT: [3]", "/t/Pavex_AA.AAA", own + " -caption FFT~of~Camman;~~QUANT:~[3]", {}, false},
        {"a file name with blanks", {"my photo.TOV"}, "", "my photo.TOV", own, {}, false},
        {"after options", {"-caption", "x", "/home/t/My Pictures/a b.TOV"}, "x", "/home/t/My Pictures/a b.TOV",
         own + " -caption FFT~of~x", {}, false},
        {"a tab and a leading blank", {" my\tphoto"}, "", " my\tphoto", own, {}, false},
        {"a caption with blanks goes on as one word", {"-caption", "my photo", "f"}, "my photo", "f",
         own + " -caption FFT~of~my~photo", {}, false},
        {"an option holding blanks is read as a line", {"-xy 1 2 f"}, "", "f", own, {}, false},
        {"blanks only", {"  ", "\t"}, "", "", own, {}, false},
        {"a later file name wins", {"a b", "c"}, "", "c", own, {}, false},
        {"a name over 99 characters", {"-xy", "1", "2", long_name}, "", "", own,
         {{long_name, "The file name is longer than 99 characters!"}}, true},
        {"99 characters are taken", {long_name.substr(1)}, "", long_name.substr(1), own, {}, false},
        {"a refused name before a taken one", {long_name, "f"}, "", "f", own,
         {{long_name, "The file name is longer than 99 characters!"}}, false},
    };
    for (const ArgumentCase& c : cases) {
        const ViewerOptions options = parse_viewer_arguments(c.arguments, ViewerVariant::a, own);
        EXPECT_EQ(options.caption, c.caption) << c.name;
        EXPECT_EQ(options.file_name, c.file) << c.name;
        EXPECT_EQ(options.spectrum_prefix, c.prefix) << c.name;
        EXPECT_EQ(options.file_name_refused, c.refused) << c.name;
        ASSERT_EQ(options.boxes.size(), c.boxes.size()) << c.name;
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(options.boxes[i].title, c.boxes[i].first) << c.name;
            EXPECT_EQ(options.boxes[i].message, c.boxes[i].second) << c.name;
        }
    }
}

TEST(ViewerCommandLine, TheThirtiethWordIsTheRestOfTheLine) {
    std::string line;
    // 29 short words put the next one at the limit; its double blank and tab must survive, because
    // the 30th word is not split further.
    for (int i = 1; i <= 29; ++i) line.append("w").append(std::to_string(i)).append(" ");
    line += "last  word\tand more";
    bool too_many = false;
    const auto words = split_viewer_words(line, too_many);
    EXPECT_TRUE(too_many);
    ASSERT_EQ(words.size(), 30u);
    EXPECT_EQ(words[29], "last  word\tand more");
    // Set to true beforehand to show that the splitter clears the flag itself when the words fit.
    too_many = true;
    EXPECT_EQ(split_viewer_words("a b", too_many).size(), 2u);
    EXPECT_FALSE(too_many);
}

TEST(ViewerCommandLine, OnlyTheFirst300CharactersAreRead) {
    const std::string line = "-xy 1 2 " + std::string(292, 'f') + "g";  // 300 characters, then a "g"
    bool too_many = false;
    const auto words = split_viewer_words(line, too_many);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[3], std::string(292, 'f'));
    // The "x" is the 301st character, so what is read is blank and gives no words.
    EXPECT_EQ(split_viewer_words(std::string(300, ' ') + "x", too_many).size(), 0u);
}

TEST(ViewerCommandLine, VariantCHasNoSpectrumPrefix) {
    const ViewerOptions options = parse_viewer_command_line("-caption a~b f", ViewerVariant::c, own);
    EXPECT_EQ(options.caption, "a b");
    EXPECT_EQ(options.spectrum_prefix, "");
}

TEST(ViewerCommandLine, ASpectrumPrefixThatWouldOutgrowItsFieldIsRefused) {
    // The path has 351 characters, " -caption FFT~of~" adds 17 and the caption 40, which makes 408
    // and passes the limit of 399. The whole option is then dropped: the prefix stays the bare
    // path and the caption stays empty.
    const std::string long_own = "/" + std::string(350, 'p');
    const ViewerOptions options = parse_viewer_command_line("-caption " + std::string(40, 'c') + " f", ViewerVariant::b,
                                                            long_own);
    EXPECT_EQ(options.spectrum_prefix, long_own);
    EXPECT_EQ(options.caption, "");
    ASSERT_EQ(options.boxes.size(), 1u);
    EXPECT_EQ(options.boxes[0].message, "The spectrum command is longer than 399 characters!");
}

TEST(ViewerCommandLine, DecimalValues) {
    // Reading stops at the first character that is no digit, a word without digits gives 0, and
    // 32768 wraps to -32768 as a signed 16-bit value.
    const std::pair<const char*, int> cases[] = {{"10", 10}, {"-10", -10}, {"+7", 7}, {"12ab", 12}, {"x", 0},
                                                 {"", 0},    {"-", 0},     {"32767", 32767}, {"32768", -32768}};
    for (auto [word, value] : cases) EXPECT_EQ(decimal_value(word), value) << word;
}

}  // namespace
