#pragma once

#include <atomic>
#include <memory>

// Raised while the state reader sets parameters, so that editor controls which act on an outside
// change of their parameter (the randomise buttons) can tell a restored value from one the host
// or the user set.
//
// A restore on another thread reaches the attachments only through messages they post; the mark
// is therefore lowered by a message posted after them, which holds only the shared count (the
// processor may be gone when it runs).
class StateRestoreMark
{
public:
    // Raises the mark for its lifetime; any thread.
    class Scope
    {
    public:
        explicit Scope (StateRestoreMark& mark);
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        StateRestoreMark& mark;
    };

    void raise() noexcept;
    // At once on the message thread, else through a posted message.
    void lower();
    bool isRaised() const noexcept;

private:
    std::shared_ptr<std::atomic<int>> raised = std::make_shared<std::atomic<int>> (0);
};
