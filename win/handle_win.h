#pragma once
// Owner of a kernel handle (file, thread, event...): closed when the owner goes.

#include <windows.h>

namespace win {

class Handle {
public:
    Handle() = default;
    // Takes ownership; INVALID_HANDLE_VALUE and null both mean "none".
    explicit Handle(HANDLE h) : m_h(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : m_h(other.m_h) { other.m_h = nullptr; }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Reset();
            m_h = other.m_h;
            other.m_h = nullptr;
        }
        return *this;
    }
    ~Handle() { Reset(); }

    HANDLE Get() const { return m_h; }
    explicit operator bool() const { return m_h != nullptr; }
    void Reset() {
        if (m_h) CloseHandle(m_h);
        m_h = nullptr;
    }

private:
    HANDLE m_h = nullptr;
};

}  // namespace win
