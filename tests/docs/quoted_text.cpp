/*
 * Turns HTML into normalised plain text, and fills numbered holes in a sentence with figures given
 * as text. On the HTML side, html_text swaps tags for blanks and entities for characters, then
 * hands the result to plain_text, which folds blanks and minus signs into one spelling. On the
 * template side, fill_template and literal_parts scan with the same hole_starts and read_hole, so
 * they agree on where a hole begins and ends. Figures stay decimal strings throughout, so no
 * binary floating point can shift a digit. Nothing is kept between calls; the template side
 * reports bad input as a Failure, while the HTML side always yields a string.
 */
#include "quoted_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

namespace {

// The entities the help pages use, and the few that any HTML may.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> named_entities{{
    {"amp", "&"},      {"lt", "<"},       {"gt", ">"},       {"quot", "\""},   {"nbsp", "\u00A0"},
    {"minus", "\u2212"}, {"hellip", "\u2026"}, {"middot", "\u00B7"}, {"times", "\u00D7"}, {"sup2", "\u00B2"},
    {"rarr", "\u2192"}, {"plusmn", "\u00B1"}, {"asymp", "\u2248"}, {"sum", "\u2211"}, {"Sigma", "\u03A3"},
    {"sigma", "\u03C3"}, {"Delta", "\u0394"}, {"delta", "\u03B4"}, {"pi", "\u03C0"},   {"alpha", "\u03B1"},
    {"beta", "\u03B2"}, {"gamma", "\u03B3"}, {"radic", "\u221A"}, {"infin", "\u221E"}, {"rsquo", "\u2019"},
    {"lsquo", "\u2018"}, {"lfloor", "\u230A"}, {"rfloor", "\u230B"}, {"egrave", "\u00E8"}, {"eacute", "\u00E9"},
}};

// The branch picks the byte count, and each continuation byte carries six bits. U+2212 takes
// three: 0xE0 | 2, 0x80 | 0x08, 0x80 | 0x12, which is E2 88 92. The caller must keep `code` at or
// below 0x10FFFF.
std::string utf8(std::uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

// What the entity NAME (between '&' and ';') stands for, or "" when unknown.
std::string decoded_entity(std::string_view name) {
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        // Six digits at most also keep `code` far from overflowing: the largest hex value is
        // 0xFFFFFF.
        if (digits.empty() || digits.size() > 6) return "";
        std::uint32_t code = 0;
        for (char c : digits) {
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : hex && std::isxdigit(static_cast<unsigned char>(c))
                                  ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                  : -1;
            if (digit < 0) return "";
            code = code * (hex ? 16 : 10) + std::uint32_t(digit);
        }
        // Zero is refused along with values past the end of Unicode, so "" can serve as the one
        // sign of failure.
        return code == 0 || code > 0x10FFFF ? "" : utf8(code);
    }
    for (const auto& [entity, text] : named_entities)
        if (entity == name) return std::string(text);
    return "";
}

// A plain comparison is defined for negative char values too, so UTF-8 bytes need no cast here,
// and it can be passed straight to std::all_of.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `text` in quotation marks. Appended, not added: GCC 12 warns falsely of an
// overlap in "..." + std::string.
std::string quoted(std::string_view text) {
    std::string out(1, '"');
    out.append(text);
    out += '"';
    return out;
}

// `digits` (decimal digits only) plus one in its last place, carried.
std::string incremented(std::string digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    // Reached only when every digit was 9 and is now 0, so the string grows by one: "999" becomes
    // "1000".
    digits.insert(digits.begin(), '1');
    return digits;
}

// Rounds on the digits alone: sign and point are taken off, the kept digits are rounded as one
// whole number, then both are put back. With 2 decimals, "9.996" keeps "999", carries to "1000"
// and gives "10.00". `decimals` must not be negative, as it is cast to std::size_t. A leading '+'
// is accepted but not printed.
Result<std::string> rounded(std::string_view figure, int decimals) {
    if (figure == "inf" || figure == "-inf") return std::string(figure);
    std::string_view rest = figure;
    const bool negative = !rest.empty() && rest[0] == '-';
    if (negative || (!rest.empty() && rest[0] == '+')) rest.remove_prefix(1);
    const std::size_t point = rest.find('.');
    const std::string_view whole = rest.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : rest.substr(point + 1);
    const auto all_digits = [](std::string_view part) { return std::all_of(part.begin(), part.end(), is_digit); };
    // Digits are required on both sides of a point, so ".5" and "5." fail, as does an exponent
    // such as "1e5".
    if (whole.empty() || !all_digits(whole) || (point != std::string_view::npos && fraction.empty()) ||
        !all_digits(fraction))
        return Failure(quoted(figure) + " is not a decimal figure");

    std::string digits = std::string(whole) + std::string(fraction.substr(0, std::size_t(decimals)));
    // Pads a short fraction, so the last `decimals` digits are always the fraction: "1.5" at 3
    // decimals becomes "1500".
    digits.append(std::size_t(decimals) - std::min(std::size_t(decimals), fraction.size()), '0');
    if (fraction.size() > std::size_t(decimals)) {
        const std::string_view dropped = fraction.substr(std::size_t(decimals));
        // Zeros after the 5 still make a half: "0.1250" at 2 decimals is refused, while "0.1251"
        // drops "51" and rounds up to "0.13".
        const bool half = dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string_view::npos;
        if (half)
            return Failure(quoted(figure) + " lies halfway at " + std::to_string(decimals) +
                           " decimals: it was rounded when it was printed, so only more digits tell which way it goes");
        if (dropped[0] >= '5') digits = incremented(std::move(digits));
    }
    // Counted from the end, because a carry may have lengthened the whole part.
    std::string text = digits.substr(0, digits.size() - std::size_t(decimals));
    if (decimals > 0) {
        text += '.';
        text += digits.substr(digits.size() - std::size_t(decimals));
    }
    // Tested after rounding, so "-0.004" at 2 decimals gives "0.00" and not "-0.00".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (negative && !zero) text.insert(text.begin(), '-');
    return text;
}

// The figure a hole's format `spec` (what follows the ':', or "") makes of `figure`.
Result<std::string> formatted(std::string_view figure, std::string_view spec) {
    if (spec.empty()) return std::string(figure);
    // Exactly one digit fits between '.' and 'f', which limits the decimals to 0 through 9.
    if (spec.size() == 3 && spec[0] == '.' && is_digit(spec[1]) && spec[2] == 'f')
        return rounded(figure, spec[1] - '0');
    return Failure("unknown format \"" + std::string(spec) + "\": a hole is {N} or {N:.Df}");
}

// A hole at `at` (a '{' followed by a digit): its number, its format and the
// position after it; or a failure when it does not close.
struct Hole {
    std::size_t number = 0;
    // A view into the sentence, valid only as long as the sentence's own characters.
    std::string_view spec;
    std::size_t end = 0;
};

// A '{' without a digit after it is ordinary text, so "{x}" is copied as it stands. `at` must lie
// inside the sentence.
bool hole_starts(std::string_view sentence, std::size_t at) {
    return sentence[at] == '{' && at + 1 < sentence.size() && is_digit(sentence[at + 1]);
}

Result<Hole> read_hole(std::string_view sentence, std::size_t at) {
    Hole hole;
    std::size_t i = at + 1;
    for (; i < sentence.size() && is_digit(sentence[i]); ++i)
        hole.number = hole.number * 10 + std::size_t(sentence[i] - '0');
    const std::size_t close = sentence.find('}', i);
    // The test for npos must come first: a '}' found at or after `i` proves that sentence[i]
    // exists.
    if (close == std::string_view::npos || (sentence[i] != '}' && sentence[i] != ':'))
        return Failure("the hole at \"" + std::string(sentence.substr(at, 12)) + "\" does not close");
    // "{0:}" gives an empty spec, the same as "{0}", so the figure goes in unchanged.
    hole.spec = sentence[i] == ':' ? sentence.substr(i + 1, close - i - 1) : std::string_view{};
    hole.end = close + 1;
    return hole;
}

}  // namespace

// A blank is only remembered, and written when a visible character follows. That drops blanks at
// both ends and makes one space of any run between words.
std::string plain_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    const auto starts = [&](std::size_t at, std::string_view what) { return text.compare(at, what.size(), what) == 0; };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const bool ascii_blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (ascii_blank || starts(i, "\u00A0")) {
            blank = true;
            // The no-break space is two bytes in UTF-8, and the minus sign below is three; a
            // smaller step would leave stray bytes in the output.
            i += ascii_blank ? 1 : 2;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        if (starts(i, "\u2212")) {
            out += '-';
            i += 3;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string html_text(std::string_view html) {
    std::string text;
    text.reserve(html.size());
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const std::size_t close = html.find('>', i);
            // The space keeps words apart when only a tag divides them, as in "one<br>two";
            // plain_text later folds any surplus.
            text += ' ';
            // A '<' that is never closed swallows the rest of the input.
            i = close == std::string_view::npos ? html.size() : close + 1;
        } else if (html[i] == '&') {
            const std::size_t semicolon = html.find(';', i);
            // Allows names of up to nine characters, so a bare '&' is not paired with a semicolon
            // much further on.
            const bool plausible = semicolon != std::string_view::npos && semicolon - i <= 10;
            const std::string entity = plausible ? decoded_entity(html.substr(i + 1, semicolon - i - 1)) : "";
            if (entity.empty()) {
                // An unknown entity stays as written: only the '&' is copied here, and the loop
                // takes the rest as ordinary text.
                text += '&';
                ++i;
            } else {
                // Decoded text is not scanned again, so "&amp;lt;" ends as "&lt;" and not as "<".
                text += entity;
                i = semicolon + 1;
            }
        } else {
            text += html[i++];
        }
    }
    return plain_text(text);
}

// Holes and figures must match both ways: each hole needs a figure, and each figure must fill at
// least one hole, though it may fill several. Inserted figures are not searched for holes.
Result<std::string> fill_template(std::string_view sentence, std::span<const std::string> figures) {
    std::string out;
    std::vector<bool> used(figures.size(), false);
    for (std::size_t i = 0; i < sentence.size();) {
        if (!hole_starts(sentence, i)) {
            out += sentence[i++];
            continue;
        }
        const Hole hole = TRY(read_hole(sentence, i));
        // Checked before the number is used as an index into `figures` and `used`.
        if (hole.number >= figures.size())
            return Failure("hole {" + std::to_string(hole.number) + "} has no figure: the pattern captures " +
                           std::to_string(figures.size()));
        out += TRY(formatted(figures[hole.number], hole.spec));
        used[hole.number] = true;
        i = hole.end;
    }
    for (std::size_t n = 0; n < used.size(); ++n)
        if (!used[n]) return Failure("figure " + std::to_string(n) + " (\"" + figures[n] + "\") fills no hole");
    return out;
}

// The text between holes, in order: "{0} of {1} runs" gives " of " and " runs". A sentence made
// only of holes gives an empty vector.
std::vector<std::string> literal_parts(std::string_view sentence) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < sentence.size();) {
        if (!hole_starts(sentence, i)) {
            parts.back() += sentence[i++];
            continue;
        }
        const auto hole = read_hole(sentence, i);
        // At a hole that does not close, the scan stops and keeps the parts found so far;
        // fill_template reports a Failure for such a hole.
        if (!hole) break;
        parts.emplace_back();
        i = hole->end;
    }
    // Holes at either end or side by side leave empty parts, which hold no text to look for.
    std::erase_if(parts, [](const std::string& part) { return part.empty(); });
    return parts;
}
