// A value or the failure that says why there is none. Errors travel as values;
// only code that talks to the user turns a failure into boxes or lines.
//
//     Result<Image> load(const std::string& path) {
//         TovFile file = TRY(tov_open(path));   // a failure returns from load
//         ...
//     }
//
// TRY works in any function that returns a Result, whatever its T: a Failure
// converts to every Result.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// One thing a failure has to say, and what it concerns (a file's path) when
// there is such a thing: a box shows `title` above `text`.
struct FailureMessage {
    std::optional<std::string> title;
    std::string text;
};

// Why something could not be done: one message, or several that are to be
// told in order (what failed, then what could therefore not be done).
class Failure {
public:
    explicit Failure(std::string text) : messages_{{std::nullopt, std::move(text)}} {}
    explicit Failure(std::optional<std::string> title, std::string text) : messages_{{std::move(title), std::move(text)}} {}

    // This failure followed by a further message, with or without a title.
    Failure then(std::string text) && {
        messages_.push_back(FailureMessage{std::nullopt, std::move(text)});
        return std::move(*this);
    }
    Failure then(std::string title, std::string text) && {
        messages_.push_back(FailureMessage{std::move(title), std::move(text)});
        return std::move(*this);
    }

    // The first message: all a one-line report needs.
    const std::string& text() const { return messages_.front().text; }
    const std::optional<std::string>& title() const { return messages_.front().title; }
    std::span<const FailureMessage> messages() const { return messages_; }

private:
    std::vector<FailureMessage> messages_;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : content_(std::move(value)) {}
    Result(Failure failure) : content_(std::move(failure)) {}

    bool ok() const { return content_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(content_); }
    const T& value() const { return std::get<0>(content_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T release_value() { return std::move(value()); }

    const Failure& failure() const& { return std::get<1>(content_); }
    Failure failure() && { return std::move(std::get<1>(content_)); }
    const std::string& error() const { return failure().text(); }

private:
    std::variant<T, Failure> content_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    void release_value() {}

    const Failure& failure() const& { return *failure_; }
    Failure failure() && { return std::move(*failure_); }
    const std::string& error() const { return failure_->text(); }

private:
    std::optional<Failure> failure_;
};

// The value of a Result, or a return of its failure from the enclosing
// function (which returns a Result of any type). A GCC statement expression,
// which clang knows too.
#define TRY(expression)                                                   \
    ({                                                                    \
        auto try_result_ = (expression);                                  \
        if (!try_result_.ok()) return std::move(try_result_).failure();   \
        try_result_.release_value();                                      \
    })
