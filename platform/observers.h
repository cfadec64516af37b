// Hooks that several parties can hold at once. A module or an object offers an
// ObserverList; whoever wants to hear of the event subscribes and keeps the
// Subscription, which unsubscribes when it goes. Tests and automation can so
// watch the same event side by side, and none of them replaces another.
//
// An observer subscribed or unsubscribed while the event is being delivered
// takes effect from the next event on; one that is unsubscribed meanwhile is
// not called any more. A Subscription may outlive its list.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Unsubscribes now.
    void reset() {
        if (auto cancel = std::exchange(cancel_, {})) cancel();
    }

private:
    std::function<void()> cancel_;
};

template <class Signature>
class ObserverList;

template <class Result, class... Args>
class ObserverList<Result(Args...)> {
public:
    using Observer = std::function<Result(Args...)>;

    [[nodiscard]] Subscription subscribe(Observer observer) {
        auto entry = std::make_shared<Entry>(Entry{std::move(observer), true});
        state_->entries.push_back(entry);
        return Subscription([weak_state = std::weak_ptr<State>(state_), weak_entry = std::weak_ptr<Entry>(entry)] {
            const auto entry = weak_entry.lock();
            if (!entry) return;
            entry->active = false;
            if (const auto state = weak_state.lock()) std::erase(state->entries, entry);
        });
    }

    // Every observer in the order they subscribed.
    void notify(Args... args) const {
        for (const auto& entry : snapshot())
            if (entry->active) entry->observer(args...);
    }

    // For observers that answer: asks the latest subscriber first, then the
    // earlier ones, until one answers true; false when none did.
    bool first_to_answer(Args... args) const
        requires std::is_same_v<Result, bool>
    {
        const auto entries = snapshot();
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            if ((*entry)->active && (*entry)->observer(args...)) return true;
        return false;
    }

    bool empty() const { return state_->entries.empty(); }

private:
    struct Entry {
        Observer observer;
        bool active = true;
    };
    struct State {
        std::vector<std::shared_ptr<Entry>> entries;
    };

    // Delivery goes over a copy, so that observers may subscribe and unsubscribe.
    std::vector<std::shared_ptr<Entry>> snapshot() const { return state_->entries; }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};
