#pragma once
// A preference (a process-wide value) set for the life of one scope: the destructor puts
// the old value back, so a test whose assertion fails half-way still leaves the next test
// the preferences it expects.
#include <utility>

template <typename T>
class ScopedPreference {
public:
    template <typename U>
    ScopedPreference(T& preference, U&& value) : preference_(preference), saved_(preference)
    {
        preference_ = std::forward<U>(value);
    }
    // Keeps the value for the end of the scope, for a test in which the program itself
    // changes the preference (a file loaded, a dialog saved).
    explicit ScopedPreference(T& preference) : preference_(preference), saved_(preference) { }
    ~ScopedPreference() { preference_ = std::move(saved_); }
    ScopedPreference(const ScopedPreference&) = delete;
    ScopedPreference& operator=(const ScopedPreference&) = delete;

    // Sets another value within the same scope; the destructor still restores the first.
    template <typename U>
    void set(U&& value)
    {
        preference_ = std::forward<U>(value);
    }

private:
    T& preference_;
    T saved_;
};

template <typename T, typename U>
ScopedPreference(T&, U&&) -> ScopedPreference<T>;
